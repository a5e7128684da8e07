#include "page_files.h"

#include <array>

namespace planora::remote {

namespace {

// The paths that show the page itself: the user's own line points at "/",
// a pairing's QR code at "/pair".
constexpr std::array<std::string_view, 2> kPagePaths = {"/", "/pair"};
constexpr std::string_view kPageName = "index.html";

struct ContentType {
  std::string_view extension;
  std::string_view type;
};

constexpr std::array<ContentType, 4> kContentTypes = {{
    {".html", "text/html; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".svg", "image/svg+xml"},
}};

}  // namespace

std::optional<PageFile> FindPageFile(std::string_view target) {
  const std::string_view path = target.substr(0, target.find('?'));
  std::string_view name;
  for (std::string_view page : kPagePaths) {
    if (path == page) name = kPageName;
  }
  // The other files by their own names; the page itself only at its paths.
  if (name.empty() && path.starts_with('/') && path.substr(1) != kPageName) name = path.substr(1);
  for (const PageFileBody& file : kPageFileBodies) {
    if (file.name != name) continue;
    for (const ContentType& type : kContentTypes) {
      if (name.ends_with(type.extension)) return PageFile{file.body, type.type};
    }
  }
  return std::nullopt;
}

}  // namespace planora::remote
