#include <gtest/gtest.h>

#include <tuple>

#include "support/PlatformValues.h"

namespace {

using namespace values;

bq::Ref<const BQURL> url(std::string_view text, const BQURL* base = nullptr) {
  return own(BQURLCreateWithString(string(text).get(), base));
}

TEST(URL, IsTakenApart) {
  const struct {
    const char* text;
    const char* scheme;
    const char* host;
    int port;
    const char* path;
  } table[] = {
      {"http://example.com", "http", "example.com", -1, "/"},
      {"HTTP://Example.com:8080/RPC2?a=b#c", "http", "Example.com", 8080, "/RPC2"},
      {"https://user:secret@host/a/../b%20c", "https", "host", -1, "/a/../b%20c"},
      {"http://[::1]:65535/x", "http", "::1", 65535, "/x"},
      {"http://h%6Fst/", "http", "host", -1, "/"},
      {"http://host:?query", "http", "host", -1, "/"},
      {"http://host/a[1]?b[]=2", "http", "host", -1, "/a[1]"},
      {"http://user@/x", "http", "(none)", -1, "/x"},
      {"mailto:someone@example.com", "mailto", "(none)", -1, "someone@example.com"},
      {"file:///etc/motd", "file", "(none)", -1, "/etc/motd"},
      {"some/path?x", "(none)", "(none)", -1, "some/path"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.text);
    auto parsed = url(row.text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(text(BQURLGetString(parsed.get())), row.text);
    EXPECT_EQ(text(own(BQURLCopyScheme(parsed.get()))), row.scheme);
    EXPECT_EQ(text(own(BQURLCopyHostName(parsed.get()))), row.host);
    EXPECT_EQ(BQURLGetPortNumber(parsed.get()), row.port);
    EXPECT_EQ(text(own(BQURLCopyPath(parsed.get()))), row.path);
  }
}

TEST(URL, ForDisplayHasNoSecrets) {
  const std::pair<const char*, const char*> table[] = {
      {"http://host:1/RPC2", "http://host:1/RPC2"},
      {"https://u:s3cret@host/a@b", "https://***@host/a@b"},
      {"http://s3cret@host?token=s3cret", "http://***@host?***"},
      {"http://s3cret@host/a#s3cret", "http://***@host/a#***"},
      {"http:u:s3cret@host/a?", "http:***@host/a"},
      {"mailto:s3cret@host?a#b", "mailto:***@host?***"},
  };
  for (const auto& [given, shown] : table) {
    EXPECT_EQ(text(own(BQURLCopyDisplayString(url(given).get()))), shown);
  }
}

TEST(URL, RefusesWhatIsNone) {
  for (const char* text : {"",
                           " http://host/",
                           "http://host/a b",
                           "http://host/\n",
                           "http://h/é",
                           "http://host:x",
                           "http://h:1:2/",
                           "http://h:-1/",
                           "http://h:65536/",
                           "http://[1/",
                           "http://[::1]x",
                           "http://host/%",
                           "http://h/%4",
                           "http://h/%zz",
                           "1http://host/",
                           "://host/",
                           "http://h/<a>",
                           "http://host/\x7f",
                           "http://ho%00st/",
                           "http://h/{a}"}) {
    EXPECT_FALSE(url(text)) << text;
  }
  EXPECT_FALSE(url({"http://host/\0x", 14}));
  EXPECT_EQ(BQURLCreateWithString(nullptr, nullptr), nullptr);
  EXPECT_EQ(BQURLCreateWithString(reinterpret_cast<const BQString*>(kBQNull), nullptr), nullptr);
}

TEST(URL, ResolvesRelativeReferences) {
  const char* const kBase = "http://a/b/c/d;p?q";
  const std::tuple<const char*, const char*, const char*> table[] = {
      {kBase, "g:h", "g:h"},
      {kBase, "./g", "http://a/b/c/g"},
      {kBase, "/g", "http://a/g"},
      {kBase, "//g", "http://g/"},
      {kBase, "?y", "http://a/b/c/d;p?y"},
      {kBase, "#s", "http://a/b/c/d;p?q#s"},
      {kBase, "g;x?y#s", "http://a/b/c/g;x?y#s"},
      {kBase, "..", "http://a/b/"},
      {kBase, "../../../g/../h", "http://a/h"},
      /* Decoded, the escapes of an authority could make text that is no URL, or another authority. */
      {"t3://%d0%8ez", "5", "t3://%d0%8ez/5"},
      {"http://u%40:p%3A@%41b:80/x", "?q", "http://u%40:p%3A@%41b:80/x?q"},
      {"http://h/x", "//%41%2eb:8/y/../z", "http://%41%2eb:8/z"},
      {"http://%41b/x", "//other/y", "http://other/y"},
      {"http://localhost/x", "y", "http://localhost/y"},
      {"http://h//localhost/x", "y", "http://h//localhost/y"},
      {"http:/host/x", "y", "(none)"}, /* no host, so none is made of the path */
      {"http:///host/x", "y", "(none)"},
      {"http:/host/x#e", "#f", "http:/host/x#f"},
  };
  for (const auto& [base, reference, result] : table) {
    auto resolved = url(reference, url(base).get());
    EXPECT_EQ(text(BQURLGetString(resolved.get())), result) << base << " " << reference;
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
  EXPECT_EQ(BQURLCopyScheme(wrong), nullptr);
  EXPECT_EQ(BQURLCopyHostName(wrong), nullptr);
  EXPECT_EQ(BQURLGetPortNumber(wrong), -1);
  EXPECT_EQ(BQURLCopyPath(wrong), nullptr);
}

}  // namespace
