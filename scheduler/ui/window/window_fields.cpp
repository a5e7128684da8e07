#include "window_fields.h"

#include <utility>

namespace planora {

WindowFields::WindowFields(Schedule& schedule, WindowView& view, PowerKeeper& power, ViewTexts texts,
                           std::function<void(int slot, bool checked)> setCheckBox)
    : ModelFields(schedule),
      schedule_(schedule),
      view_(view),
      power_(power),
      setCheckBox_(std::move(setCheckBox)),
      notes_(view, texts) {}

void WindowFields::SetText(int slot, Field field, const std::string& text) {
  ModelFields::SetText(slot, field, text);
  view_.SetText(slot, field, text);
}

void WindowFields::SetTime(int slot, Field field, TimeOfDay time) {
  time = time.WholeSecond();  // the pickers hold whole seconds
  ModelFields::SetTime(slot, field, time);
  view_.SetTime(slot, field, time);
  power_.ScheduleChanged();
}

void WindowFields::SetArmedAndCheckBox(int slot, bool armed) {
  schedule_.SetArmed(slot, armed);
  power_.ScheduleChanged();
  setCheckBox_(slot, armed);
}

}  // namespace planora
