#pragma once
// Shape21: the plain rectangle that stands for one day on the timeline, a
// white fill in a black outline. Releasing any mouse button that was pressed
// over it reports `released`, whatever the keys and the pointer's position.

#include <QWidget>

namespace planora::ui {

class QtDayRectangle : public QWidget {
  Q_OBJECT

 public:
  explicit QtDayRectangle(QWidget* parent = nullptr);

 signals:
  void released();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace planora::ui
