#include "line_text.h"

namespace planora {

std::string_view UpToZeroByte(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

namespace {

// Calls `line` for every line of `text` (already cut at the zero byte), and
// says whether the text ended with a line break.
template <typename OnLine>
bool ForEachLine(std::string_view text, OnLine line) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", begin);
    if (end == std::string_view::npos) {
      line(text.substr(begin));
      return false;
    }
    line(text.substr(begin, end - begin));
    const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    begin = end + (crlf ? 2 : 1);
  }
  return true;  // empty, or the last character closed a line
}

}  // namespace

std::string NotesText(std::string_view bytes) {
  const std::string_view text = UpToZeroByte(bytes);
  std::string notes;
  notes.reserve(text.size() + text.size() / 16);
  bool first = true;
  const bool endsWithBreak = ForEachLine(text, [&](std::string_view line) {
    if (!first) notes += kLineBreak;
    notes += line;
    first = false;
  });
  if (endsWithBreak && !text.empty()) notes += kLineBreak;
  return notes;
}

std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  ForEachLine(UpToZeroByte(bytes), [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

}  // namespace planora
