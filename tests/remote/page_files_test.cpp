// The phone page as planora-remote serves it: each file at its path with its
// type, and markup that the server's Content-Security-Policy
// (default-src 'self') lets run: no inline script, style or handler, and
// nothing loaded from elsewhere.
#include "page_files.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

namespace planora::remote {
namespace {

std::string Served(std::string_view target) {
  const std::optional<PageFile> file = FindPageFile(target);
  return file ? std::string(file->body) : std::string("(none)");
}

TEST(PageFiles, EachPathServesItsFileWithItsType) {
  struct Case {
    std::string_view target;
    std::string_view type;  // empty: nothing served
  };
  const Case cases[] = {
      {"/", "text/html; charset=utf-8"},
      {"/pair", "text/html; charset=utf-8"},
      {"/pair?x=1", "text/html; charset=utf-8"},
      {"/phone.css", "text/css; charset=utf-8"},
      {"/phone.js", "text/javascript; charset=utf-8"},
      {"/phone.js?v=2", "text/javascript; charset=utf-8"},
      {"/icon.svg", "image/svg+xml"},
      {"/index.html", ""},  // the page only at its own paths
      {"/favicon.ico", ""},
      {"/pair/", ""},
      {"/../phone.js", ""},
      {"//phone.js", ""},
      {"/PHONE.JS", ""},
      {"", ""},
      {"phone.js", ""},
  };
  for (const Case& c : cases) {
    const std::optional<PageFile> file = FindPageFile(c.target);
    ASSERT_EQ(file.has_value(), !c.type.empty()) << c.target;
    if (file) {
      EXPECT_EQ(file->contentType, c.type) << c.target;
      EXPECT_GT(file->body.size(), 100U) << c.target;
    }
  }
  EXPECT_EQ(Served("/"), Served("/pair"));
}

TEST(PageFiles, ThePageLoadsOnlyItsOwnFilesAndHoldsNothingInline) {
  const std::string html = Served("/");
  EXPECT_TRUE(html.starts_with("<!doctype html>"));
  // Every script and style sheet is one of ours, by its path.
  int references = 0;
  for (std::string_view attribute : {" src=\"", " href=\""}) {
    for (std::size_t at = html.find(attribute); at != std::string::npos; at = html.find(attribute, at + 1)) {
      const std::size_t begin = at + attribute.size();
      const std::string path = html.substr(begin, html.find('"', begin) - begin);
      EXPECT_TRUE(FindPageFile(path).has_value()) << path;
      ++references;
    }
  }
  EXPECT_EQ(references, 3);
  // A <script> without src, a <style>, a style="..." or an on...= handler
  // would be refused by the browser under default-src 'self'.
  for (std::size_t at = html.find("<script"); at != std::string::npos; at = html.find("<script", at + 1)) {
    const std::string tag = html.substr(at, html.find('>', at) - at);
    EXPECT_NE(tag.find(" src="), std::string::npos) << "an inline script: " << tag;
  }
  EXPECT_EQ(html.find("<style"), std::string::npos);
  for (std::size_t at = 0; at < html.size(); ++at) {
    if (!std::isspace(static_cast<unsigned char>(html[at]))) continue;
    std::size_t name = at + 1;
    while (name < html.size() && std::islower(static_cast<unsigned char>(html[name]))) ++name;
    const std::string word = html.substr(at + 1, name - at - 1);
    const bool assigned = name < html.size() && html[name] == '=';
    EXPECT_FALSE(assigned && (word == "style" || (word.size() > 2 && word.starts_with("on"))))
        << "an inline style or handler: " << word;
  }
  // Nothing from the internet: no address of another host in any file.
  for (std::string_view target : {"/", "/phone.css", "/phone.js", "/icon.svg"}) {
    std::string body = Served(target);
    // (an SVG names its namespace by an address, which is never fetched)
    if (const auto at = body.find("xmlns=\"http://www.w3.org/2000/svg\""); at != std::string::npos) body.erase(at, 34);
    EXPECT_EQ(body.find("http://"), std::string::npos) << target;
    EXPECT_EQ(body.find("https://"), std::string::npos) << target;
    EXPECT_EQ(body.find("@import"), std::string::npos) << target;
  }
  // The schedule's texts go in as text, never as markup.
  EXPECT_EQ(Served("/phone.js").find("innerHTML"), std::string::npos);
  EXPECT_EQ(Served("/phone.js").find("insertAdjacentHTML"), std::string::npos);
}

TEST(PageFiles, TheFirstLoadStaysSmall) {
  std::size_t bytes = 0;
  for (std::string_view target : {"/", "/phone.css", "/phone.js", "/icon.svg"}) bytes += Served(target).size();
  EXPECT_LE(bytes, 60U * 1024U);
}

}  // namespace
}  // namespace planora::remote
