#pragma once
// The phone page's files (remote/page/), built into planora-remote so that
// there is nothing to install beside it: the page at "/" and at "/pair"
// (where a pairing's QR code points), its style sheet and its script.

#include <optional>
#include <span>
#include <string_view>

namespace planora::remote {

// A file of the page as the build embedded it, by its file name.
struct PageFileBody {
  std::string_view name;  // "index.html"
  std::string_view body;
};

// Every file of the page (generated from remote/page/ at build time).
extern const std::span<const PageFileBody> kPageFileBodies;

struct PageFile {
  std::string_view body;
  std::string_view contentType;  // "text/html; charset=utf-8"
};

// The file that a GET of `target` (a query after "?" ignored) serves; none
// for any other path.
std::optional<PageFile> FindPageFile(std::string_view target);

}  // namespace planora::remote
