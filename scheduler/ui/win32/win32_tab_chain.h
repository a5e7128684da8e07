#pragma once
// The window's tab order on Windows, built from each control's tab position
// among the controls of its parent, as QtTabChain does for Qt: a parent's
// controls follow one another by position, and a container's controls come
// in at the container's own place. Windows ties the dialog tab order to the
// stacking order, which the design sets otherwise, so the front end moves
// the focus itself along this chain on Tab and Shift+Tab.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <vector>

namespace planora::ui {

class Win32TabChain {
 public:
  // `control`'s place among the controls of its parent window.
  void Add(HWND control, int tab);
  // Orders the controls, starting from `top`'s children.
  void Apply(HWND top);

  // The controls that take the focus by Tab (WS_TABSTOP), in order.
  const std::vector<HWND>& order() const { return order_; }
  // The control of the chain that holds `window` (a control or a part of
  // one, such as a combo box's edit field), or nullptr.
  HWND ControlOf(HWND window) const;
  // Where Tab (Shift+Tab when `backwards`) moves from `from`: the next
  // control that is visible and enabled, round the end of the chain.
  HWND Next(HWND from, bool backwards) const;

 private:
  struct Entry {
    HWND control;
    int tab;
  };
  void Collect(HWND parent, std::vector<HWND>& order) const;

  std::vector<Entry> entries_;
  std::vector<HWND> order_;
};

}  // namespace planora::ui
