#include <gtest/gtest.h>

#include "platform/http/TestStrings.h"

namespace {

struct Parts {
  const char* text;
  const char* scheme;
  const char* host;
  int port;
  const char* path;
};

TEST(URL, IsTakenApart) {
  const Parts table[] = {
      {"http://example.com", "http", "example.com", -1, "/"},
      {"HTTP://Example.com:8080/RPC2?a=b#c", "http", "Example.com", 8080, "/RPC2"},
      {"https://user:secret@host/a/../b%20c", "https", "host", -1, "/a/../b%20c"},
      {"http://[::1]:81/x", "http", "::1", 81, "/x"},
      {"http://127.0.0.1:65535/", "http", "127.0.0.1", 65535, "/"},
      {"http://h%6Fst/", "http", "host", -1, "/"},
      {"http://host:/x", "http", "host", -1, "/x"},
      {"http://host?query", "http", "host", -1, "/"},
      {"http://host/a[1]?b[]=2", "http", "host", -1, "/a[1]"},
      {"http:///x", "http", "(null)", -1, "/x"},
      {"http://user@/x", "http", "(null)", -1, "/x"},
      {"mailto:someone@example.com", "mailto", "(null)", -1, "someone@example.com"},
      {"file:///etc/motd", "file", "(null)", -1, "/etc/motd"},
      {"some/path?x", "(null)", "(null)", -1, "some/path"},
  };
  for (const Parts& parts : table) {
    SCOPED_TRACE(parts.text);
    auto parsed = url(parts.text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(text(BQURLGetString(parsed.get())), parts.text);
    EXPECT_EQ(take(BQURLCopyScheme(parsed.get())), parts.scheme);
    EXPECT_EQ(take(BQURLCopyHostName(parsed.get())), parts.host);
    EXPECT_EQ(BQURLGetPortNumber(parsed.get()), parts.port);
    EXPECT_EQ(take(BQURLCopyPath(parsed.get())), parts.path);
  }
}

TEST(URL, RefusesWhatIsNone) {
  const char* table[] = {
      "",           " http://host/",   "http://ho st/",    "http://host/a b",    "http://host/\n",
      "http://h/é", "http://host:x/",  "http://host:1:2/", "http://host:65536/", "http://host:-1/",
      "http://[1/", "http://[::1]x/",  "http://host/%4",   "http://host/%zz",    "1http://host/",
      "://host/",   "http://host/<a>", "http://ho%00st/",  "http://host/\x7f",   "http://host/{a}",
  };
  for (const char* text : table) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(url(text));
  }
  EXPECT_FALSE(url(std::string("http://host/\0x", 14)));
  EXPECT_EQ(BQURLCreateWithString(nullptr, nullptr), nullptr);
}

/* The examples of RFC 3986, section 5.4. */
TEST(URL, ResolvesRelativeReferences) {
  const struct {
    const char* reference;
    const char* result;
  } table[] = {
      {"g:h", "g:h"},
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g/"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q#s"},
      {"g#s", "http://a/b/c/g#s"},
      {"g?y#s", "http://a/b/c/g?y#s"},
      {";x", "http://a/b/c/;x"},
      {"g;x?y#s", "http://a/b/c/g;x?y#s"},
      {".", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../../g", "http://a/g"},
      {"../../../g", "http://a/g"},
      {"g..", "http://a/b/c/g.."},
      {"./g/.", "http://a/b/c/g/"},
      {"g/../h", "http://a/b/c/h"},
      {"g;x=1/../y", "http://a/b/c/y"},
      {"http://other/x", "http://other/x"},
  };
  auto base = url("http://a/b/c/d;p?q");
  for (const auto& row : table) {
    SCOPED_TRACE(row.reference);
    auto resolved =
        bq::Ref<const BQURL>::adopt(BQURLCreateWithString(string(row.reference).get(), base.get()));
    EXPECT_EQ(text(BQURLGetString(resolved.get())), row.result);
  }
}

/* Decoded, they could make text that is no URL, or another authority. */
TEST(URL, ResolvingKeepsTheEscapesOfTheAuthority) {
  const struct {
    const char* base;
    const char* reference;
    const char* result;
  } table[] = {
      {"http://%d0%8ez/x", "y", "http://%d0%8ez/y"},
      {"t3://%d0%8ez", "5", "t3://%d0%8ez/5"},
      {"http://%41b:80/x", "?q", "http://%41b:80/x?q"},
      {"http://u%40:p%3A@h/x", "/y", "http://u%40:p%3A@h/y"},
      {"http://h/x", "//%41%2eb:8/y/../z", "http://%41%2eb:8/z"},
      {"http://%41b/x", "//other/y", "http://other/y"},
      {"http://localhost/x", "y", "http://localhost/y"},
      {"http://h//localhost/x", "y", "http://h//localhost/y"},
      {"http:/host/x", "y", "(null)"}, /* no host, so none is made of the path */
      {"http:///host/x", "y", "(null)"},
      {"http:/host/x", "#f", "http:/host/x#f"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.base);
    auto resolved =
        bq::Ref<const BQURL>::adopt(BQURLCreateWithString(string(row.reference).get(), url(row.base).get()));
    EXPECT_EQ(text(BQURLGetString(resolved.get())), row.result);
  }
}

TEST(URL, ComparesByText) {
  EXPECT_TRUE(BQEqual(url("http://host/a").get(), url("http://host/a").get()));
  EXPECT_EQ(BQHash(url("http://host/a").get()), BQHash(url("http://host/a").get()));
  EXPECT_FALSE(BQEqual(url("http://host/a").get(), url("http://host/b").get()));
}

TEST(URL, AccessorsRefuseOtherClasses) {
  auto* wrong = reinterpret_cast<const BQURL*>(kBQNull);
  EXPECT_EQ(BQURLGetString(wrong), nullptr);
  EXPECT_EQ(BQURLCopyHostName(wrong), nullptr);
  EXPECT_EQ(BQURLGetPortNumber(wrong), -1);
  EXPECT_EQ(BQURLCreateWithString(reinterpret_cast<const BQString*>(kBQNull), nullptr), nullptr);
}

}  // namespace
