#pragma once
// The store's view of a schedule held in memory: every value of the window
// kept in a Schedule, the notes as a string. The window reads and sets its
// schedule through one and keeps its controls in step besides; alone, it
// serves where the schedule stands without a window.

#include <functional>
#include <string>

#include "schedule.h"
#include "store.h"

namespace planora {

class ModelFields : public ScheduleFields {
 public:
  // Called with the slot and its new flag whenever an armed flag changes
  // state; setting a flag to the state it has calls nothing.
  using ArmedChanged = std::function<void(int slot, bool armed)>;

  explicit ModelFields(Schedule& schedule, ArmedChanged onArmedChanged = {});

  std::string Text(int slot, Field field) override;
  void SetText(int slot, Field field, const std::string& text) override;
  TimeOfDay Time(int slot, Field field) override;
  void SetTime(int slot, Field field, TimeOfDay time) override;
  bool Armed(int slot) override;
  void SetArmedAndCheckBox(int slot, bool armed) override;
  std::string Notes() override;
  void SetNotes(const std::string& notes) override;

 private:
  std::string& TextOf(int slot, Field field);
  TimeOfDay& TimeOf(int slot, Field field);

  Schedule& schedule_;
  ArmedChanged onArmedChanged_;
  std::string notes_;
};

}  // namespace planora
