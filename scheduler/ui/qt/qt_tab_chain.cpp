#include "qt_tab_chain.h"

#include <QWidget>
#include <algorithm>

namespace planora::ui {

void QtTabChain::Add(QWidget* widget, int tab) { entries_.push_back({widget, tab}); }

void QtTabChain::Collect(QWidget* parent, std::vector<QWidget*>& order) const {
  std::vector<Entry> siblings;
  for (const Entry& entry : entries_) {
    if (entry.widget->parentWidget() == parent) siblings.push_back(entry);
  }
  std::stable_sort(siblings.begin(), siblings.end(), [](const Entry& a, const Entry& b) { return a.tab < b.tab; });
  for (const Entry& entry : siblings) {
    order.push_back(entry.widget);
    Collect(entry.widget, order);
  }
}

void QtTabChain::Apply(QWidget* top) const {
  std::vector<QWidget*> order;
  Collect(top, order);
  QWidget* previous = nullptr;
  for (QWidget* widget : order) {
    if (!(widget->focusPolicy() & Qt::TabFocus)) continue;  // a frame such as the group box
    if (previous) QWidget::setTabOrder(previous, widget);
    previous = widget;
  }
}

}  // namespace planora::ui
