#include "qt_day_rectangle.h"

#include <QMouseEvent>
#include <QPainter>

namespace planora::ui {

QtDayRectangle::QtDayRectangle(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void QtDayRectangle::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::white);
  // The outline lies on the outermost pixels, inside the widget.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Taking the press keeps the release with this widget.
void QtDayRectangle::mousePressEvent(QMouseEvent* event) { event->accept(); }

void QtDayRectangle::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  emit released();
}

}  // namespace planora::ui
