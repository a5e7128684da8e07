#include "qt_time_picker.h"

#include <QLocale>
#include <QTimeEdit>
#include <algorithm>

namespace planora::ui {

namespace {

// A separator as it stands in a display format: quoted when a letter or a
// quote in it would otherwise read as a field.
QString Literal(const std::string& text) {
  QString literal = QString::fromUtf8(text);
  const bool plain =
      std::none_of(literal.begin(), literal.end(), [](QChar c) { return c.isLetter() || c == QLatin1Char('\''); });
  if (plain) return literal;
  literal.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + literal + QLatin1Char('\'');
}

bool IsLowerCase(const std::string& text) {
  const QString marker = QString::fromUtf8(text);
  return !marker.isEmpty() && marker == marker.toLower();
}

}  // namespace

QString PickerDisplayFormat(const TimeFormat& format) {
  QString hour;
  if (format.twelveHour) {
    hour = QLatin1String(format.hourLeadingZero ? "hh" : "h");
  } else {
    hour = QLatin1String(format.hourLeadingZero ? "HH" : "H");
  }
  const QString separator = Literal(format.timeSeparator);
  QString text = hour + separator + QLatin1String("mm") + separator + QLatin1String("ss");
  if (format.twelveHour) {
    const QString marker = QLatin1String(IsLowerCase(format.amText) ? "ap" : "AP");
    text = format.markerBeforeTime ? marker + QLatin1Char(' ') + text : text + QLatin1Char(' ') + marker;
  }
  return text;
}

QTimeEdit* MakeTimePicker(QWidget* parent, const QString& name, const TimeFormat& format) {
  auto* picker = new QTimeEdit(parent);
  picker->setObjectName(name);
  // The C locale's AM and PM texts; the digits stay plain whatever the locale.
  picker->setLocale(QLocale::c());
  picker->setDisplayFormat(PickerDisplayFormat(format));
  picker->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  picker->setCalendarPopup(false);
  // Stepping a field past its end wraps round, as the clock does.
  picker->setWrapping(true);
  picker->setTime(QTime(0, 0, 0));
  return picker;
}

QTime ToQTime(TimeOfDay time) { return QTime::fromMSecsSinceStartOfDay(time.ms); }

TimeOfDay FromQTime(QTime time) { return TimeOfDay{time.msecsSinceStartOfDay()}; }

}  // namespace planora::ui
