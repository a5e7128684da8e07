#include "utf8_cut.h"

namespace planora {

namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }
bool IsLead(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0xc0; }

}  // namespace

std::size_t Utf8CutPoint(std::string_view text, std::size_t at) {
  if (at >= text.size() || !IsContinuation(text[at])) return at;
  std::size_t cut = at;
  for (int back = 0; back < 3 && cut > 0; ++back) {
    const char last = text[cut - 1];
    const bool lead = IsLead(last);
    if (!lead && !IsContinuation(last)) break;
    --cut;
    if (lead) break;
  }
  return cut;
}

}  // namespace planora
