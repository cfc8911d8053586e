/* What is sent. */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/http/Exchange.h"
#include "support/ScriptedPeer.h"

namespace {

using values::integer;
using values::string;

std::string sentBy(Exchange& exchange, const ScriptedPeer& peer) {
  exchange.run();
  auto requests = peer.requests();
  return requests.empty() ? "" : requests.back();
}

TEST(Request, IsNoMoreThanWasAskedFor) {
  const struct {
    const char* method;
    const char* path;
    const char* body;
    const BQString* version;
    const char* sent;
  } table[] = {
      {"POST", "/RPC2?a=b", "x", nullptr, "POST /RPC2?a=b HTTP/1.1\r\nHost: h\r\nContent-Length: 1\r\n\r\nx"},
      {"POST", "/", "", nullptr, "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\n\r\n"},
      {"PUT", "/a/../b", "x", kBQHTTPVersion1_0,
       "PUT /a/../b HTTP/1.0\r\nHost: h\r\nContent-Length: 1\r\n\r\nx"},
      {"PUT", "/", "", nullptr, "PUT / HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\n\r\n"},
      {"GET", "/", "x", nullptr, "GET / HTTP/1.1\r\nHost: h\r\nContent-Length: 1\r\n\r\nx"},
      {"get", "/", "", nullptr, "get / HTTP/1.1\r\nHost: h\r\n\r\n"},
      {"M-POST", "/", "x", nullptr, "M-POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 1\r\n\r\nx"},
      {"HEAD", "/", "x", nullptr, "HEAD / HTTP/1.1\r\nHost: h\r\n\r\n"},
      {"DELETE", "/", "", nullptr, "DELETE / HTTP/1.1\r\nHost: h\r\n\r\n"},
  };
  /* One peer and connection for all, so that nothing of one request is left for the next. */
  ScriptedPeer peer({replies(std::vector<std::string>(std::size(table), "HTTP/1.1 204 Done\r\n\r\n"))});
  for (const auto& row : table) {
    Exchange exchange(peer.url(row.path), row.method, row.body, row.version);
    EXPECT_EQ(sentBy(exchange.header("Host", "h"), peer), row.sent);
  }
}

TEST(Request, HeadersAreThoseOfTheMessageWhenTheStreamWasMade) {
  ScriptedPeer peer({reply(okResponse(""))});
  Exchange exchange(peer.url(), "POST", "body");
  exchange.header("User-Agent", "Test/1").header("X-Empty", "").header("X-Two", " 2");
  exchange.header("Content-Length", "99").header("Transfer-Encoding", "chunked");
  exchange.stream();
  exchange.header("X-Late", "1");
  EXPECT_EQ(sentBy(exchange, peer), "POST / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(peer.port()) +
                                        "\r\nUser-Agent: Test/1\r\nX-Empty:\r\nX-Two:  2\r\n"
                                        "Content-Length: 4\r\n\r\nbody");
}

TEST(Request, CredentialsOfTheURLAreSentAsBasic) {
  ScriptedPeer peer({reply(okResponse(""))});
  Exchange exchange("http://user:secret@127.0.0.1:" + std::to_string(peer.port()) + "/");
  EXPECT_NE(sentBy(exchange, peer).find("\r\nAuthorization: Basic dXNlcjpzZWNyZXQ=\r\n"), std::string::npos);
}

TEST(Request, EnvironmentDoesNotNameAProxy) {
  setenv("http_proxy", "http://127.0.0.1:1", 1);
  setenv("ALL_PROXY", "http://127.0.0.1:1", 1);
  ScriptedPeer peer({reply(okResponse("direct"))});
  EXPECT_EQ(Exchange(peer.url()).run().answer(), "direct");
  unsetenv("http_proxy");
  unsetenv("ALL_PROXY");
}

TEST(Request, GoesThroughTheProxy) {
  setenv("no_proxy", "*", 1);
  ScriptedPeer peer({reply(okResponse("proxied"))});
  Exchange exchange("http://somewhere.test/RPC2", "POST", "x");
  exchange.header("Host", "h").property(kBQStreamPropertyHTTPProxy, proxy("127.0.0.1", peer.port()).get());
  EXPECT_EQ(sentBy(exchange, peer),
            "POST http://somewhere.test/RPC2 HTTP/1.1\r\nHost: h\r\nContent-Length: 1\r\n\r\nx");
  unsetenv("no_proxy");
  EXPECT_EQ(exchange.body(), "proxied");
}

TEST(Request, EndlessRefusalOfATunnelIsAnError) {
  ScriptedPeer peer({Script().expectRequest().send("HTTP/1.1 407 Who\r\n\r\n").sendEndlessly("xxxxxxxxxxxxxxxx")});
  Exchange exchange("https://somewhere.test/");
  exchange.property(kBQStreamPropertyHTTPProxy, proxy("127.0.0.1", peer.port()).get());
  EXPECT_EQ(exchange.run().answer(), "(http 5)");
}

TEST(Request, TunnelThatTheProxyRefusesIsAnError) {
  ScriptedPeer peer({replyAndClose("HTTP/1.1 403 No\r\nContent-Length: 0\r\n\r\n")});
  Exchange exchange("https://somewhere.test/", "POST", "secret");
  exchange.header("Authorization", "secret").header("User-Agent", "Test/1");
  exchange.property(kBQStreamPropertyHTTPProxy, proxy("127.0.0.1", peer.port()).get());
  EXPECT_EQ(sentBy(exchange, peer),
            "CONNECT somewhere.test:443 HTTP/1.1\r\nHost: somewhere.test:443\r\n\r\n");
  EXPECT_EQ(exchange.events(), "error");
  EXPECT_EQ(exchange.error(), "http 5");
}

/* No resolver asks anybody for a label of more than 63 characters. */
const std::string kUnheardOf = std::string(64, 'a') + ".test";

TEST(Request, GoesToTheAddressOrIsAnError) {
  ScriptedPeer peer({reply(okResponse("found"))});
  const std::pair<std::string, std::string> table[] = {
      {"localhost:" + std::to_string(peer.port()), "found"},
      {"127.0.0.1:" + std::to_string(closedPort()), "(posix " + std::to_string(ECONNREFUSED) + ")"},
      {kUnheardOf, "(resolver 1)"},
  };
  for (const auto& [host, answer] : table) {
    EXPECT_EQ(Exchange("http://" + host + "/").run().answer(), answer) << host;
  }
  Exchange proxied("http://127.0.0.1/");
  proxied.property(kBQStreamPropertyHTTPProxy, proxy(kUnheardOf, 80).get()).run();
  EXPECT_EQ(proxied.answer(), "(resolver 2)");
}

void expectRefusal(Exchange& exchange, const std::string& error) {
  EXPECT_FALSE(exchange.open());
  EXPECT_EQ(exchange.error(), error);
  EXPECT_EQ(BQReadStreamGetStatus(exchange.stream()), kBQStreamStatusError);
}

TEST(Request, UnusableOnesAreRefusedWhenOpened) {
  for (const char* address : {"ftp://host/", "http:///x", "mailto:a@b", "file:///etc/passwd"}) {
    SCOPED_TRACE(address);
    Exchange exchange(address);
    expectRefusal(exchange, "http 1");
  }
  const std::pair<const char*, int> proxies[] = {{"host", 0},           {"host", 65536}, {"", 80},
                                                 {"socks5://host", 80}, {"us@er", 80},   {"a b", 80},
                                                 {"host/x", 80}};
  for (const auto& [host, port] : proxies) {
    SCOPED_TRACE(host);
    Exchange exchange("http://127.0.0.1/");
    expectRefusal(exchange.property(kBQStreamPropertyHTTPProxy, proxy(host, port).get()), "http 5");
  }
  Exchange unlimited("http://127.0.0.1/");
  EXPECT_FALSE(unlimited.property(kBQStreamPropertyHTTPMaximumReplySize, integer(-1).get()).open());
  const std::string fifo = testing::TempDir() + "request-test-" + std::to_string(getpid());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::pair<std::string, const char*> authorities[] = {
      {"", "posix 2"},   {"/no/such/file", "posix 2"}, {"/dev/zero", "posix 22"},
      {"/", "posix 22"}, {fifo, "posix 22"},           {"/proc/self/maps", "posix 22"}};
  for (const auto& [file, error] : authorities) {
    SCOPED_TRACE(file);
    Exchange exchange("http://127.0.0.1/");
    auto path = string(file);
    expectRefusal(exchange.property(kBQStreamPropertyTLSCertificateAuthorityFile, path.get()), error);
  }
  unlink(fifo.c_str());
}

}  // namespace
