#include <gtest/gtest.h>

#include <sstream>
#include <tuple>

#include "support/PlatformValues.h"

namespace {

using namespace values;

bq::Ref<const BQURL> url(std::string_view text, const BQURL* base = nullptr) {
  return own(BQURLCreateWithString(string(text).get(), base));
}

/* A URL, its parts, and how it is displayed. */
TEST(URL, IsTakenApartAndDisplayedWithoutSecrets) {
  const std::tuple<const char*, const char*, const char*> table[] = {
      {"http://example.com", "http example.com -1 /", "http://example.com"},
      {"HTTP://Example.com:8080/RPC2?a=b#c", "http Example.com 8080 /RPC2",
       "HTTP://Example.com:8080/RPC2?***"},
      {"https://u:s3cret@host/a/../b%20c@d", "https host -1 /a/../b%20c@d", "https://***@host/a/../b%20c@d"},
      {"http://[::1]:65535/x", "http ::1 65535 /x", "http://[::1]:65535/x"},
      {"http://h%6Fst/", "http host -1 /", "http://h%6Fst/"},
      {"http://s3cret@host:#s3cret", "http host -1 /", "http://***@host:#***"},
      {"http://host/a[1]?b[]=2", "http host -1 /a[1]", "http://host/a[1]?***"},
      {"http://user@/x", "http (none) -1 /x", "http://***@/x"},
      {"http:u:s3cret@host/a?", "http (none) -1 u:s3cret@host/a", "http:***@host/a"},
      {"mailto:s3cret@host?a#b", "mailto (none) -1 s3cret@host", "mailto:***@host?***"},
      {"file:///etc/motd", "file (none) -1 /etc/motd", "file:///etc/motd"},
      {"some/path?x", "(none) (none) -1 some/path", "some/path?***"},
  };
  for (const auto& [given, parts, display] : table) {
    auto parsed = url(given);
    ASSERT_TRUE(parsed) << given;
    EXPECT_EQ(text(BQURLGetString(parsed.get())), given);
    EXPECT_EQ(text(own(BQURLCopyScheme(parsed.get()))) + " " + text(own(BQURLCopyHostName(parsed.get()))) +
                  " " + std::to_string(BQURLGetPortNumber(parsed.get())) + " " +
                  text(own(BQURLCopyPath(parsed.get()))),
              parts);
    EXPECT_EQ(text(own(BQURLCopyDisplayString(parsed.get()))), display);
    EXPECT_TRUE(BQEqual(parsed.get(), url(given).get()));
    EXPECT_EQ(BQHash(parsed.get()), BQHash(url(given).get()));
    EXPECT_FALSE(BQEqual(parsed.get(), url("http://host/").get()));
  }
}

TEST(URL, RefusesWhatIsNotAURL) {
  std::istringstream table(
      "| http://host/|http://host/a b|http://host/\n|http://h/é|http://host:x|http://h:1:2/|http://h:-1/"
      "|http://h:65536/|http://[1/|http://[::1]x|http://host/%|http://h/%4|http://h/%zz|1http://host/"
      "|://host/|http://h/<a>|http://host/\x7f|http://ho%00st/|http://h/{a}");
  for (std::string text; std::getline(table, text, '|');) EXPECT_FALSE(url(text)) << text;
  EXPECT_FALSE(url({"http://host/\0x", 14}));
}

TEST(URL, ResolvesRelativeReferences) {
  const char* const kBase = "http://a/b/c/d;p?q";
  const std::tuple<const char*, const char*, const char*> table[] = {
      {kBase, "g:h", "g:h"},
      {kBase, "./g;x?y#s", "http://a/b/c/g;x?y#s"},
      {kBase, "/g", "http://a/g"},
      {kBase, "//g", "http://g/"},
      {kBase, "?y", "http://a/b/c/d;p?y"},
      {kBase, "#s", "http://a/b/c/d;p?q#s"},
      {kBase, "..", "http://a/b/"},
      {kBase, "../../../g/../h", "http://a/h"},
      /* Decoded, the escapes of an authority could make text that is no URL, or another authority. */
      {"t3://%d0%8ez", "5", "t3://%d0%8ez/5"},
      {"http://u%40:p%3A@%41b:80/x", "?q", "http://u%40:p%3A@%41b:80/x?q"},
      {"http://h/x", "//%41%2eb:8/y/../z", "http://%41%2eb:8/z"},
      {"http://%41b/x", "//other/y", "http://other/y"},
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

}  // namespace
