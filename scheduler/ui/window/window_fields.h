#pragma once
// The window's values as the store reads and sets them: the schedule's values
// as ModelFields holds them, with the controls kept in step on every set, and
// the notes, which live in the view (WindowNotes), not in the schedule.

#include <functional>
#include <string>

#include "model_fields.h"
#include "power_keeper.h"
#include "schedule.h"
#include "window_notes.h"
#include "window_view.h"

namespace planora {

class WindowFields final : public ModelFields {
 public:
  // `setCheckBox` puts a check box into a state, running the armed-flag rule
  // on a real change.
  WindowFields(Schedule& schedule, WindowView& view, PowerKeeper& power, ViewTexts texts,
               std::function<void(int slot, bool checked)> setCheckBox);

  void SetText(int slot, Field field, const std::string& text) override;
  void SetTime(int slot, Field field, TimeOfDay time) override;
  void SetArmedAndCheckBox(int slot, bool armed) override;
  // The notes go to the view as UTF-8 text and come back as memo.txt's bytes.
  std::string Notes() override { return notes_.Bytes(); }
  void SetNotes(const std::string& notes) override { notes_.Loaded(notes); }
  bool NotesUnchanged() override { return notes_.Unchanged(); }
  // After a save: what the notes box holds is in memo.txt now.
  void Saved() { notes_.Saved(); }

 private:
  Schedule& schedule_;
  WindowView& view_;
  PowerKeeper& power_;
  std::function<void(int slot, bool checked)> setCheckBox_;
  WindowNotes notes_;
};

}  // namespace planora
