#include "win32_tab_chain.h"

#include <algorithm>

namespace planora::ui {

void Win32TabChain::Add(HWND control, int tab) { entries_.push_back({control, tab}); }

void Win32TabChain::Collect(HWND parent, std::vector<HWND>& order) const {
  std::vector<Entry> siblings;
  for (const Entry& entry : entries_) {
    if (GetParent(entry.control) == parent) siblings.push_back(entry);
  }
  std::stable_sort(siblings.begin(), siblings.end(), [](const Entry& a, const Entry& b) { return a.tab < b.tab; });
  for (const Entry& entry : siblings) {
    order.push_back(entry.control);
    Collect(entry.control, order);
  }
}

void Win32TabChain::Apply(HWND top) {
  std::vector<HWND> all;
  Collect(top, all);
  order_.clear();
  for (HWND control : all) {
    // A frame such as the group box takes no focus.
    if ((GetWindowLongPtrA(control, GWL_STYLE) & WS_TABSTOP) != 0) order_.push_back(control);
  }
}

HWND Win32TabChain::ControlOf(HWND window) const {
  for (; window != nullptr; window = GetParent(window)) {
    if (std::find(order_.begin(), order_.end(), window) != order_.end()) return window;
  }
  return nullptr;
}

HWND Win32TabChain::Next(HWND from, bool backwards) const {
  if (order_.empty()) return nullptr;
  const auto count = static_cast<std::ptrdiff_t>(order_.size());
  const auto found = std::find(order_.begin(), order_.end(), ControlOf(from));
  // From outside the chain, Tab starts at its first control, Shift+Tab at its last.
  std::ptrdiff_t index = found == order_.end() ? (backwards ? 0 : count - 1) : found - order_.begin();
  for (std::ptrdiff_t step = 0; step < count; ++step) {
    index = (index + (backwards ? count - 1 : 1)) % count;
    HWND control = order_[static_cast<std::size_t>(index)];
    if (IsWindowVisible(control) && IsWindowEnabled(control)) return control;
  }
  return nullptr;
}

}  // namespace planora::ui
