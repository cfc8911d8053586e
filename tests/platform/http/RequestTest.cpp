/* What is sent. */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/http/Exchange.h"
#include "support/ScriptedPeer.h"

namespace {

std::string sentBy(Exchange& exchange, const ScriptedPeer& peer) {
  exchange.run();
  auto requests = peer.requests();
  return requests.empty() ? "" : requests.back();
}

TEST(Request, SendsNothingThatWasNotAskedFor) {
  ScriptedPeer peer({reply(okResponse(""))});
  Exchange exchange(peer.url("/RPC2?a=b"));
  exchange.header("Host", "example")
      .header("User-Agent", "Test/1")
      .header("X-Empty", "")
      .header("X-Two", " 2");
  EXPECT_EQ(sentBy(exchange, peer),
            "POST /RPC2?a=b HTTP/1.1\r\nHost: example\r\nUser-Agent: Test/1\r\nX-Empty:\r\nX-Two:  2\r\n"
            "Content-Length: 10\r\n\r\n<request/>");
}

TEST(Request, HasTheHostAndPortOfTheURLWithoutAHeader) {
  ScriptedPeer peer({reply(okResponse(""))});
  Exchange exchange(peer.url("/a/../b"), "GET", "");
  EXPECT_EQ(sentBy(exchange, peer),
            "GET /a/../b HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(peer.port()) + "\r\n\r\n");
}

TEST(Request, MethodsAndBodies) {
  const struct {
    const char* method;
    const char* body;
    const BQString* version;
    const char* start;
    const char* end;
  } table[] = {
      {"POST", "x", nullptr, "POST / HTTP/1.1\r\n", "Content-Length: 1\r\n\r\nx"},
      {"POST", "", nullptr, "POST / HTTP/1.1\r\n", "Content-Length: 0\r\n\r\n"},
      {"PUT", "x", kBQHTTPVersion1_0, "PUT / HTTP/1.0\r\n", "Content-Length: 1\r\n\r\nx"},
      {"PUT", "", nullptr, "PUT / HTTP/1.1\r\n", "Content-Length: 0\r\n\r\n"},
      {"GET", "x", nullptr, "GET / HTTP/1.1\r\n", "Content-Length: 1\r\n\r\nx"},
      {"get", "", nullptr, "get / HTTP/1.1\r\n", "Host: h\r\n\r\n"},
      {"OPTIONS", "", nullptr, "OPTIONS / HTTP/1.1\r\n", "Host: h\r\n\r\n"},
      {"M-POST", "x", nullptr, "M-POST / HTTP/1.1\r\n", "Content-Length: 1\r\n\r\nx"},
      {"HEAD", "x", nullptr, "HEAD / HTTP/1.1\r\n", "Host: h\r\n\r\n"},
      {"DELETE", "", nullptr, "DELETE / HTTP/1.1\r\n", "Host: h\r\n\r\n"},
  };
  /* One peer and connection for all, so that nothing of one request is left for the next. */
  ScriptedPeer peer({replies(std::vector<std::string>(std::size(table), "HTTP/1.1 204 Done\r\n\r\n"))});
  for (const auto& row : table) {
    SCOPED_TRACE(row.method);
    Exchange exchange(peer.url(), row.method, row.body, row.version);
    exchange.header("Host", "h");
    std::string sent = sentBy(exchange, peer);
    EXPECT_TRUE(sent.starts_with(row.start)) << sent;
    EXPECT_TRUE(sent.ends_with(row.end)) << sent;
  }
}

TEST(Request, FramingIsOurs) {
  ScriptedPeer peer({reply(okResponse(""))});
  Exchange exchange(peer.url(), "POST", "body");
  exchange.header("Host", "h").header("Content-Length", "99").header("Transfer-Encoding", "chunked");
  EXPECT_EQ(sentBy(exchange, peer), "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 4\r\n\r\nbody");
}

TEST(Request, LongBodiesAreSentWhole) {
  std::string body(3'000'000, 'x');
  ScriptedPeer peer({reply(okResponse("ok"))});
  Exchange exchange(peer.url(), "POST", body);
  std::string sent = sentBy(exchange, peer);
  EXPECT_TRUE(sent.ends_with("\r\n\r\n" + body));
  EXPECT_EQ(exchange.body(), "ok");
}

TEST(Request, IsThatOfTheTimeWhenTheStreamWasMade) {
  ScriptedPeer peer({reply(okResponse(""))});
  Exchange exchange(peer.url());
  exchange.stream();
  exchange.header("X-Late", "1");
  EXPECT_EQ(sentBy(exchange, peer).find("X-Late"), std::string::npos);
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
  Exchange exchange(peer.url());
  exchange.run();
  unsetenv("http_proxy");
  unsetenv("ALL_PROXY");
  EXPECT_EQ(exchange.body(), "direct");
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

TEST(Request, ReachesIPv6) {
  ScriptedPeer peer({reply(okResponse("six"))}, true);
  if (!peer.isListening()) GTEST_SKIP() << "no IPv6 here";
  Exchange exchange(peer.url());
  exchange.run();
  EXPECT_EQ(exchange.body(), "six");
}

TEST(Request, ReachesHostsByName) {
  ScriptedPeer peer({reply(okResponse("found"))});
  Exchange exchange("http://localhost:" + std::to_string(peer.port()) + "/");
  exchange.run();
  EXPECT_EQ(exchange.body(), "found");
}

TEST(Request, ThatCannotBeSentIsAnError) {
  const struct {
    std::string url;
    std::string error;
  } table[] = {
      {"http://127.0.0.1:" + std::to_string(closedPort()) + "/", "posix " + std::to_string(ECONNREFUSED)},
      /* No resolver asks anybody for a label of more than 63 characters. */
      {"http://" + std::string(64, 'a') + ".test/", "resolver 1"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.url);
    Exchange exchange(row.url);
    exchange.run();
    EXPECT_EQ(exchange.events(), "error");
    EXPECT_EQ(exchange.error(), row.error);
  }
  Exchange proxied("http://127.0.0.1/");
  proxied.property(kBQStreamPropertyHTTPProxy, proxy(std::string(64, 'a') + ".test", 80).get()).run();
  EXPECT_EQ(proxied.error(), "resolver 2");
}

TEST(Request, UnusableOnesAreRefusedWhenOpened) {
  for (const char* address : {"ftp://host/", "http:///x", "mailto:a@b", "file:///etc/passwd"}) {
    SCOPED_TRACE(address);
    Exchange exchange(address);
    EXPECT_FALSE(exchange.open());
    EXPECT_EQ(exchange.error(), "http 1");
    EXPECT_EQ(BQReadStreamGetStatus(exchange.stream()), kBQStreamStatusError);
  }
  for (const auto& [host, port] : {std::pair<const char*, int>{"host", 0},
                                   {"host", 65536},
                                   {"", 80},
                                   {"socks5://host", 80},
                                   {"us@er", 80},
                                   {"a b", 80},
                                   {"host/x", 80}}) {
    SCOPED_TRACE(host);
    Exchange exchange("http://127.0.0.1/");
    exchange.property(kBQStreamPropertyHTTPProxy, proxy(host, port).get());
    EXPECT_FALSE(exchange.open());
    EXPECT_EQ(exchange.error(), "http 5");
  }
  Exchange unlimited("http://127.0.0.1/"), untrusting("http://127.0.0.1/");
  unlimited.property(kBQStreamPropertyHTTPMaximumReplySize, number(-1).get());
  EXPECT_FALSE(unlimited.open());
  untrusting.property(kBQStreamPropertyTLSCertificateAuthorityFile, BQSTR(""));
  EXPECT_FALSE(untrusting.open());
}

}  // namespace
