#pragma once
// The scheduler window's behaviour, free of any toolkit: start-up, the
// close rule, exit, the buttons, the timer's tick with its effects, and the
// armed-flag rule. A front end binds its controls to these handlers.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "catch_up.h"
#include "clock.h"
#include "engine.h"
#include "error_box_queue.h"
#include "error_box_text.h"
#include "failure_notice.h"
#include "history.h"
#include "launch_book.h"
#include "model_fields.h"
#include "power.h"
#include "power_keeper.h"
#include "remote_change_tally.h"
#include "schedule.h"
#include "store.h"
#include "store_session.h"
#include "text_encoding.h"
#include "tick_pacer.h"
#include "time_format.h"
#include "window_fields.h"
#include "window_notes.h"
#include "window_view.h"

namespace planora {

// Where a launch handed to another thread waits its turn: the viewer's starts
// and stops in one ordered queue (a stop never overtakes its start), every
// other file on its own.
enum class LaunchQueue { Viewer, Own };

// The error box's text for an error that carries no message of its own.
inline constexpr std::string_view kUnknownError = "unknown error";

// The history's reason for a launch still waiting when the program ended.
inline constexpr std::string_view kLaunchAbandoned = "abandoned: still waiting when planora ended";

struct WindowServices {
  Clock& clock;
  TextFiles& files;
  // Makes the registry access object during start-up.
  std::function<std::unique_ptr<Registry>()> makeRegistry;
  // Starts a file with a parameter text, and tells whether it started and,
  // if not, why.
  std::function<LaunchResult(const std::string& file, const std::string& parameters)> launch;
  TimeFormat format;
  // How the notes and the channel list reach the view: decoded into UTF-8
  // (a Unicode toolkit), or as the side files' bytes (the ANSI controls of a
  // Windows front end, which show them in the system's code page).
  ViewTexts viewTexts = ViewTexts::Utf8;
  // How the window's texts (the stored ones, the channel list, its messages)
  // read as UTF-8, for the JSON listing: as they are where unset; those of
  // a Windows front end are in the ANSI code page.
  std::function<std::string(std::string_view)> textToUtf8 = nullptr;
  // Where each launch of the schedule is written down (AppendTo skips a
  // missing one); not owned.
  History* history = nullptr;
  // Keeps the computer awake while a recording runs and wakes it for the
  // next one (nothing is asked where it is missing); not owned.
  Power* power = nullptr;
  // When set, launches go here instead of `launch` and return at once: the
  // front end starts the file elsewhere and hands the result back with
  // SchedulerWindow::LaunchFinished(id, ...), on the window's thread.
  std::function<void(long long id, LaunchQueue queue, const std::string& file, const std::string& parameters)>
      startLaunch = nullptr;
  // The full name of a file named from the working folder, for a message that
  // says where planora looked; where it is not set, the name stands as it is.
  std::function<std::string(const std::string& name)> fullPath = nullptr;
  // Writes one line to standard error (nothing where it is not set): what a
  // scheduler started at log-in must tell without stopping on a box.
  std::function<void(const std::string& text)> reportError = nullptr;
  // Shows a desktop notification, its texts in UTF-8 (nothing where it is
  // not set): a recording that failed is told at once, not found the next
  // morning in the history. It returns at once and never throws.
  std::function<void(const std::string& summary, const std::string& body)> notify = nullptr;
};

// How the window is first shown. Start-up runs at once either way: a
// scheduler started minimised (a log-on shortcut set to "Minimised") records
// all the same. Only its error boxes wait for the user's first look.
enum class FirstShow { Normal, Minimised };

class SchedulerWindow : private EffectSink {
 public:
  SchedulerWindow(WindowView& view, WindowServices services);

  // Window events.
  // The start-up sequence, run once, as the window is first shown. Shown
  // normally, its error boxes open before the window does; started
  // minimised, every box waits until FirstSeen and the task-bar entry flashes
  // meanwhile.
  void StartUp(FirstShow show = FirstShow::Normal);
  // The user sees the window (shown and not minimised): the boxes that
  // waited for this open now, in the order they were raised.
  void FirstSeen();
  bool CloseRequested();  // the close rule; true lets the window close and the program end
  // Log-off, shut-down or a terminating signal: save silently, but only a
  // schedule that the window holds whole (see StoreSession::holdsWholeSchedule).
  void SessionEnding();
  void TimerTick();  // the one-second timer, in the current second
  // One firing of the timer as the pacer planned it: the skipped seconds late,
  // each with the clock standing on it; a large gap's catch-up; then the
  // current second (TimerTick).
  void ServeTick(const TickPlan& plan);
  // Whether the clock display can be seen: the window shown and not
  // minimised. A display nobody sees is not set; it is set at once when it
  // can be seen again. Until a front end tells otherwise it can be seen.
  void ClockDisplayShown(bool shown);
  // A launch handed to startLaunch has returned: the running recordings, the
  // history and the power requests follow its result.
  void LaunchFinished(long long id, const LaunchResult& result);
  // The program ends: each launch still waiting is written down as abandoned.
  void AbandonLaunches();
  // How many launches handed to startLaunch have not returned.
  std::size_t launchesWaiting() const { return launches_.waiting(); }

  // The one exception boundary of the window's handlers: an error that ends
  // `handler` opens the error box (or waits for the user's first look, see
  // StartUp) and goes no further. Every handler above and below runs inside
  // it; a front end runs its own event code through it too, so that no error
  // ever reaches a toolkit's event loop or crosses into the system.
  void Guarded(const std::function<void()>& handler) noexcept;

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

  // Edits that come from elsewhere than the controls (the command line):
  // the control is set, then the edit runs as if the user had made it there.
  // Nothing opens an error box.
  void EnterText(int slot, Field field, const std::string& text);
  void EnterTime(int slot, Field field, TimeOfDay time);
  void EnterCheckBox(int slot, bool checked);
  // "Salva" for a caller that reports the failure itself: throws its message.
  void SaveOrThrow() { SaveNow(); }

  const Schedule& schedule() const { return schedule_; }
  // Whether start-up has made the store's access object: from then on the
  // window loads and saves.
  bool started() const { return store_.started(); }
  // Whether the window holds the stored schedule whole (see StoreSession):
  // false after a load that failed, until a load or a save succeeds.
  bool holdsWholeSchedule() const { return store_.holdsWholeSchedule(); }
  // Whether the window holds a new schedule that no save has stored yet: the
  // store held none of the values at the last load.
  bool newSchedule() const { return store_.newSchedule(); }
  Clock& clock() const { return services_.clock; }
  bool exitFlag() const { return exitFlag_; }
  // The recordings that this process started and has not stopped.
  const std::set<int>& running() const { return launches_.running(); }
  // What start-up said when the viewer was not where the launches look for
  // it (kViewerFile from the working folder); nothing when it was there.
  std::optional<std::string> missingViewer() const { return viewer_.missing; }
  // The channel list that start-up gave the channel boxes (canali.txt, or
  // the built-in list where it could not be read); empty before start-up.
  const std::vector<std::string>& channels() const { return channels_; }
  // Where the launches are written down; null where nowhere.
  History* history() const { return services_.history; }
  // The pace of remote devices' history lines: the command answerer's
  // (running_window_answer.h), kept here, where it outlives every command.
  RemoteChangeTally& remoteChanges() { return remoteChanges_; }
  const std::function<std::string(std::string_view)>& textToUtf8() const { return services_.textToUtf8; }
  const TimeFormat& format() const { return services_.format; }
  void SetFormat(const TimeFormat& format) { services_.format = format; }

 private:
  // Opens an error box, or keeps it for the user's first look.
  void ShowError(const std::string& text);
  // A line of the history: written at once, or held while a tick launches.
  class LaunchesFirst;
  void WriteHistory(const std::string& line);
  // The held lines, then the timeline if a tick owes it.
  void WriteHeld() noexcept;
  void RefreshTimeline();
  void RetryUnreadStore();
  void CheckViewer();
  void Load();
  void SayNewSchedule();
  // Puts a check box into a state; a real change runs the armed-flag rule.
  void SetCheckBoxState(int slot, bool checked);
  // The user's edits without the boundary: the command line's edits throw to
  // their caller, which answers with the message.
  void ApplyText(int slot, Field field, const std::string& text);
  void ApplyTime(int slot, Field field, TimeOfDay time);
  void ArmedFlagRule(int slot, bool checked);

  // A launch's result: the running recordings, its history line and, if it
  // failed, its notice.
  void Finish(LaunchBook::Record& record, const LaunchResult& result);
  // The notification of a recording's failure: sent at once, or held with
  // the history's lines while a tick launches.
  void Notify(FailureEvent event, int slot, const std::string& reason);
  void Send(const Notice& notice) noexcept;
  void NoticeMissingViewer();

  // EffectSink: the engine's effects, carried out at once.
  void Launch(const std::string& file, const std::string& parameters) override;
  void Save() override;
  void SaveNow();  // "Salva": writes the store whatever the last load said
  void Disarm(int slot) override;
  void Announce(int slot, LaunchKind kind) override;
  void NotSaved(const std::string& message) override;
  void StartLeftOut(int slot, const std::string& item) override;

  WindowView& view_;
  WindowServices services_;
  Schedule schedule_;  // follows the controls on every edit
  // The schedule's values by slot and field as the store reads and sets
  // them, the notes' encodings among them.
  WindowFields fields_{schedule_, view_, power_, services_.viewTexts,
                       [this](int slot, bool checked) { SetCheckBoxState(slot, checked); }};
  std::array<bool, kSlotCount + 1> checkBoxes_{};  // by slot number
  // The store's access object, what the last load and save left, its retry
  // and its checkpoint.
  StoreSession store_;
  bool exitFlag_ = false;
  // The launches on their way, the running recordings (a disarm clears its
  // slot's), and what a tick holds back while it launches (LaunchesFirst).
  LaunchBook launches_;
  // How the seconds being served stand, for their launches' history lines.
  ServedLateness lateness_;
  // The power requests that the schedule and the running recordings need,
  // brought in step after every served tick.
  PowerKeeper power_{services_.clock, services_.power, services_.history};
  RemoteChangeTally remoteChanges_;
  bool clockDisplayShown_ = true;
  // Started minimised: error boxes wait, in order, until the user first sees
  // the window.
  WaitingBoxes boxes_;
  // What start-up said when the viewer was not where the launches look for
  // it, and whether the armed recordings have been told of it: once a start,
  // after the first load that succeeds, however often it is retried.
  struct ViewerCheck {
    std::optional<std::string> missing;
    bool noticed = false;
  } viewer_;
  std::vector<std::string> channels_;
};

}  // namespace planora
