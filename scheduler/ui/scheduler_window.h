#pragma once
// The scheduler window's behaviour, free of any toolkit: start-up, the
// close rule, exit, the buttons, the timer's tick with its effects, and the
// armed-flag rule. A front end binds its controls to these handlers.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clock.h"
#include "engine.h"
#include "schedule.h"
#include "store.h"
#include "text_encoding.h"
#include "time_format.h"
#include "window_view.h"

namespace planora {

// Decides which second of the wall clock each firing of the timer serves, so
// that while the event loop is responsive every second gets exactly one tick:
// the timer is armed a few milliseconds past the next second boundary, and a
// firing that comes early, still in a second already served, only re-arms.
// A clock that time synchronisation steps back by a few seconds would show
// seconds already served again: those are not served twice. A larger step
// back (a change of the clock by hand) starts afresh.
class TickPacer {
 public:
  static constexpr int kOffsetMs = 2;
  static constexpr long long kStepBackToleranceSeconds = 10;
  // Whether a firing at `now` should run the tick (and marks that second served).
  bool ShouldTick(const DateTime& now);
  // How long to arm the timer for, from `now`.
  static int DelayMs(TimeOfDay now) { return 1000 - now.Millisecond() + kOffsetMs; }

 private:
  bool any_ = false;
  long long served_ = 0;  // seconds since 1970-01-01, local time
};

// The error box's text: the message with a full stop, unless its last
// character already sorts at or below the full stop.
std::string ErrorBoxText(const std::string& message);

struct WindowServices {
  Clock& clock;
  TextFiles& files;
  // Makes the registry access object during start-up.
  std::function<std::unique_ptr<Registry>()> makeRegistry;
  // Starts a file with a parameter text; the result is not looked at.
  std::function<void(const std::string& file, const std::string& parameters)> launch;
  TimeFormat format;
};

class SchedulerWindow : private ScheduleFields, private EffectSink {
 public:
  SchedulerWindow(WindowView& view, WindowServices services);

  // Form events.
  void FormShow();             // the start-up sequence, run once
  bool CloseRequested();       // the close rule; true lets the window close and the program end
  // Log-off, shut-down or a terminating signal: save silently, but only a
  // schedule that the window holds whole (see holdsWholeSchedule_).
  void SessionEnding();
  void TimerTick();            // the one-second timer

  // Buttons.
  void SaveClicked();          // "Salva"
  void ReloadClicked();        // "Ricarica"
  void ExitClicked();          // "Esci"
  void MinimizeClicked();      // "Minimizza"
  void RefreshClicked();       // "AGGIORNA GRAFICO -->", and a mouse release over the day rectangle
  void EditChannelsClicked();  // "Edit lista canali"

  // The user's edits.
  void CheckBoxToggled(int slot, bool checked);
  void TextEdited(int slot, Field field, const std::string& text);
  void TimeEdited(int slot, Field field, TimeOfDay time);

  const TSchedule& schedule() const { return schedule_; }
  bool started() const { return started_; }
  bool exitFlag() const { return exitFlag_; }
  const TimeFormat& format() const { return services_.format; }
  void SetFormat(const TimeFormat& format) { services_.format = format; }

 private:
  // Runs one handler: an error ends it and goes to the error box.
  void Guarded(const std::function<void()>& handler);
  void RefreshTimeline();
  void Load();
  // Puts a check box into a state; a real change runs the armed-flag rule.
  void SetCheckBoxState(int slot, bool checked);
  void ArmedFlagRule(int slot, bool checked);

  // ScheduleFields: the store reads and sets the window's values.
  std::string Text(int slot, Field field) override;
  void SetText(int slot, Field field, const std::string& text) override;
  TimeOfDay Time(int slot, Field field) override;
  void SetTime(int slot, Field field, TimeOfDay time) override;
  bool Armed(int slot) override;
  void SetArmedAndCheckBox(int slot, bool armed) override;
  // The notes go to the view as UTF-8 text and come back as memo.txt's bytes.
  std::string Notes() override;
  void SetNotes(const std::string& notes) override;

  // EffectSink: the engine's effects, carried out at once.
  void Launch(const std::string& file, const std::string& parameters) override;
  void Save() override;
  void Disarm(int slot) override;

  WindowView& view_;
  WindowServices services_;
  TSchedule schedule_;                      // follows the controls on every edit
  std::array<bool, kSlotCount + 1> checkBoxes_{};  // by slot number
  std::unique_ptr<Registry> registry_;
  bool exitFlag_ = false;
  bool started_ = false;
  // memo.txt as the last load read it (line rules applied), and its encoding:
  // while the notes box is untouched since then, a save writes these bytes.
  std::optional<std::string> loadedNotes_;
  TextEncoding loadedNotesEncoding_ = TextEncoding::Utf8;
  // The encoding in which edited notes are written: the loaded file's, until
  // a character that Windows-1252 cannot hold makes the file UTF-8.
  TextEncoding notesEncoding_ = TextEncoding::Utf8;
  // Whether the window holds a schedule that the user has seen whole: set by
  // a load that ran to its end and by every save that succeeded, cleared by a
  // load that failed. Only then may a session end save without asking.
  bool holdsWholeSchedule_ = false;
};

}  // namespace planora
