// The page that sends the browser to the user's one-time URL: whatever the
// URL holds, each of its three places (the refresh, the script, the link)
// gives it back exactly, and none of it becomes markup or code.
#include "redirect_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "remote_fakes.h"

namespace planora::remote {
namespace {

// The text between `before` and the next `after`, searched from `from`.
std::string Between(const std::string& page, const std::string& before, const std::string& after) {
  const std::size_t start = page.find(before);
  if (start == std::string::npos) return "(no " + before + ")";
  const std::size_t from = start + before.size();
  const std::size_t end = page.find(after, from);
  if (end == std::string::npos) return "(no " + after + ")";
  return page.substr(from, end - from);
}

// An attribute's value as the browser reads it: the character references
// that RedirectPage writes, and an '&' that begins no other.
std::string HtmlUnescaped(const std::string& text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool replaced = false;
    for (const auto& [reference, c] :
         {std::pair{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}}) {
      if (text.compare(i, std::char_traits<char>::length(reference), reference) == 0) {
        plain += c;
        i += std::char_traits<char>::length(reference) - 1;
        replaced = true;
        break;
      }
    }
    if (!replaced) plain += text[i];
  }
  return plain;
}

std::size_t Count(const std::string& page, char c) { return static_cast<std::size_t>(std::ranges::count(page, c)); }

TEST(RedirectPage, EachPlaceGivesTheUrlBackExactlyAndNothingMore) {
  const std::string plain = RedirectPage("http://127.0.0.1:8437/#AbC-_09");
  const std::string urls[] = {
      "http://127.0.0.1:8437/#AbC-_09xyzXYZ0123456789-_AbC-_09xyzXYZ012345",
      "http://127.0.0.1:8437/#\"><script>alert(1)</script>",
      "http://[::1]:8437/#'onload='x",
      "http://127.0.0.1:8437/#</script><script>alert(1)</script><!--",
      "http://127.0.0.1:8437/#a&amp;b&lt;",
      "http://127.0.0.1:8437/#back\\slash\"quote",
      "http://127.0.0.1:8437/#line\nbreak\r\ttab",
      "http://127.0.0.1:8437/#sep\xe2\x80\xa8"
      "arator\xe2\x80\xa9"
      "end\xe2\x80\xa7",
      "javascript:alert(1)//</SCRIPT>",
  };
  for (const std::string& url : urls) {
    const std::string page = RedirectPage(url);
    EXPECT_EQ(HtmlUnescaped(Between(page, "<meta http-equiv=\"refresh\" content=\"0; url=", "\">")), url) << page;
    EXPECT_EQ(HtmlUnescaped(Between(page, "<a href=\"", "\">")), url) << page;
    // The script's string is JSON as well as JavaScript.
    const nlohmann::json string =
        nlohmann::json::parse(Between(page, "location.replace(", ");</script>"), nullptr, false);
    ASSERT_TRUE(string.is_string()) << page;
    EXPECT_EQ(string.get<std::string>(), url) << page;
    // No markup of the URL's own: as many tags and quotes as for a plain URL.
    EXPECT_EQ(Count(page, '<'), Count(plain, '<')) << page;
    EXPECT_EQ(Count(page, '>'), Count(plain, '>')) << page;
    EXPECT_EQ(Count(page, '"'), Count(plain, '"')) << page;
    // Nothing in the script that an engine could take for a line's end.
    const std::string script = Between(page, "<script>", "</script>");
    for (const std::string end : {"\n", "\r", "\xe2\x80\xa8", "\xe2\x80\xa9"}) {
      EXPECT_EQ(script.find(end), std::string::npos) << script;
    }
  }
}

// Every byte of the random draw shows, so that names never repeat within a
// long run, and only in the shape that the file's finders expect.
TEST(RedirectPage, FileNamesAreNewEachTimeAndOfOneShape) {
  test::SequenceRandom random;
  std::set<std::string> names;
  for (int i = 0; i < 1000; ++i) {
    const std::string name = RedirectFileName(random);
    const bool shaped = name.size() == 28 && name.starts_with("remote-") && name.ends_with(".html") &&
                        name.find_first_not_of("0123456789abcdef", 7) == 23;
    EXPECT_TRUE(shaped) << name;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 1000U);
}

}  // namespace
}  // namespace planora::remote
