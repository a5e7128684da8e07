#pragma once
// The window's time pickers: QTimeEdit showing the time of day only, in the
// user's time format, changed field by field with up and down arrows.

#include <QString>
#include <QTime>

#include "time_format.h"
#include "time_of_day.h"

class QTimeEdit;
class QWidget;

namespace planora::ui {

// The QTimeEdit display format of the user's long time format, e.g.
// "HH:mm:ss", "H.mm.ss" or "h:mm:ss AP".
QString PickerDisplayFormat(const TimeFormat& format);

// A picker holding 00:00:00, named `name`, child of `parent`.
QTimeEdit* MakeTimePicker(QWidget* parent, const QString& name, const TimeFormat& format);

QTime ToQTime(TimeOfDay time);
TimeOfDay FromQTime(QTime time);

}  // namespace planora::ui
