#pragma once
// The window's tab order, built from each control's tab position among the
// controls of its parent: a parent's controls follow one another by position,
// and a container's controls come in at the container's own place.

#include <vector>

class QWidget;

namespace planora::ui {

class QtTabChain {
 public:
  // `widget`'s place among the controls of its parent widget.
  void Add(QWidget* widget, int tab);
  // Chains the controls that take focus by tab, starting from `top`'s children.
  void Apply(QWidget* top) const;

 private:
  struct Entry {
    QWidget* widget;
    int tab;
  };
  void Collect(QWidget* parent, std::vector<QWidget*>& order) const;

  std::vector<Entry> entries_;
};

}  // namespace planora::ui
