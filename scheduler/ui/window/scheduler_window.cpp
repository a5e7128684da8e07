#include "scheduler_window.h"

#include <exception>
#include <utility>

#include "civil_date.h"

namespace planora {

namespace {

// The clock as the engine sees it while it serves a second late: its time of
// day stands on that second for every comparison; the date and time of a
// recording stamp, and the full reading, stay real.
class StandingClock final : public Clock {
 public:
  StandingClock(Clock& real, TimeOfDay second) : real_(real), second_(second) {}
  TimeOfDay Now() override { return second_; }
  DateTime NowDateTime() override { return real_.NowDateTime(); }
  ClockReading Read() override { return real_.Read(); }

 private:
  Clock& real_;
  TimeOfDay second_;
};

}  // namespace

// Between a second's tick and its launches comes only the save that the
// engine orders before a start: the history lines of its launches and the
// timeline that a disarm lays out again are put off, in their order, until
// the launches of that second are done.
class SchedulerWindow::LaunchesFirst {
 public:
  explicit LaunchesFirst(SchedulerWindow& window) : window_(window) { window_.launches_.Hold(); }
  LaunchesFirst(const LaunchesFirst&) = delete;
  LaunchesFirst& operator=(const LaunchesFirst&) = delete;
  ~LaunchesFirst() {
    if (window_.launches_.Release()) window_.WriteHeld();
  }

 private:
  SchedulerWindow& window_;
};

SchedulerWindow::SchedulerWindow(WindowView& view, WindowServices services)
    : view_(view), services_(std::move(services)) {}

// An error that reached a toolkit's event loop would end the program, or
// worse (an exception through a window procedure is undefined): the scheduler
// would record nothing more that night. Here it becomes a box instead, and the
// window runs on. A box that cannot be opened has nowhere left to go.
void SchedulerWindow::Guarded(const std::function<void()>& handler) noexcept {
  std::string text;
  try {
    handler();
    return;
  } catch (const std::exception& error) {
    text = ErrorBoxText(error.what());
  } catch (...) {
    text = ErrorBoxText(std::string(kUnknownError));
  }
  try {
    ShowError(text);
  } catch (...) {
  }
}

// A box that opened on a window started minimised would stand alone on the
// desk, or behind other windows, long before the user looks at planora: it
// waits for that look, and the task-bar entry flashes to ask for it.
void SchedulerWindow::ShowError(const std::string& text) {
  if (!boxes_.waiting()) {
    view_.ShowError(text);
    return;
  }
  if (!boxes_.any()) view_.AskForAttention();
  boxes_.Keep(text);
}

void SchedulerWindow::FirstSeen() {
  if (!boxes_.waiting()) return;
  for (const std::string& text : boxes_.Seen()) {
    Guarded([&] { view_.ShowError(text); });
  }
}

// Start-up runs once, when the window is first shown, minimised or not: a
// scheduler that waited for the first restore would record nothing all night
// behind a task-bar entry that looks like a running one. Reading the channel
// list may fail without stopping it; any other failure ends it.
void SchedulerWindow::StartUp(FirstShow show) {
  if (store_.started()) return;
  if (show == FirstShow::Minimised) boxes_.WaitForFirstLook();
  exitFlag_ = false;
  Guarded([this] { CheckViewer(); });

  std::vector<std::string> channels(kBuiltInChannels.begin(), kBuiltInChannels.end());
  try {
    channels = services_.viewTexts == ViewTexts::FileBytes ? ReadChannelListBytes(services_.files)
                                                           : ReadChannelList(services_.files);
    view_.SetChannelList(1, channels);
  } catch (const std::exception& error) {
    ShowError(ErrorBoxText(error.what()));
  }
  for (int slot : kRecordingSlots) {
    if (slot != 1) view_.SetChannelList(slot, channels);
  }
  channels_ = std::move(channels);

  Guarded([this] {
    // From here on saves reach the store: the window holds what start-up loads.
    store_.Open(services_.makeRegistry());
    for (int slot = 1; slot <= kSlotCount; ++slot) schedule_.SetArmed(slot, false);
    Load();
    RefreshTimeline();
  });
}

// Every recording starts the viewer as kViewerFile from the working folder. A
// scheduler started where there is none (a first start from a menu) would
// fail each one unseen until the next morning: start-up says so at once, in
// the history and on standard error, where it looked included. No box: a
// scheduler started at log-in must not stop on one. Said once, however often
// a start-up whose store failed is tried again.
void SchedulerWindow::CheckViewer() {
  const std::string viewer(kViewerFile);
  if (viewer_.missing || services_.files.Exists(viewer)) return;
  const std::string where = services_.fullPath ? services_.fullPath(viewer) : viewer;
  viewer_.missing = "viewer \"" + QuotedText(viewer) + "\" not found: no file \"" + QuotedText(where) + "\"";
  const ClockReading now = services_.clock.Read();
  AppendTo(services_.history, NoteLine({now.local, now.utcOffsetSeconds}, *viewer_.missing));
  if (services_.reportError) services_.reportError(*viewer_.missing);
}

// Every close request saves first. Only after "Esci" does the window close;
// otherwise it is minimised and the scheduler runs on. Before start-up has
// made the store's access object, the window holds only its design values,
// and saving them would overwrite the user's schedule: such a request only
// minimises. So does one while the box of a load that failed still waits for
// the user's first look (a start minimised): the window holds a part of the
// stored schedule that nobody has seen.
bool SchedulerWindow::CloseRequested() {
  bool closes = false;
  Guarded([&] {
    // After a store that could not be read, the window holds none of it: only
    // "Salva" may write over it. The close rule minimises, "Esci" ends unsaved.
    const bool failedLoadUnseen = boxes_.any() && !store_.holdsWholeSchedule();
    if (!store_.started() || store_.unread() || failedLoadUnseen) {
      closes = store_.started() && exitFlag_;
      if (!closes) view_.Minimize();
      return;
    }
    // A save that fails keeps the window open: its box says why.
    Save();
    closes = exitFlag_;
    if (!closes) view_.Minimize();
  });
  return closes;
}

// The session is ending: keep the user's edits if a save can, and never let a
// failing save hold the session up. After a load that failed, the window holds
// a mix of stored and initial values that the user never confirmed; writing it
// unasked would overwrite the stored schedule, so the session ends without a
// save until a load completes or a save succeeds again.
void SchedulerWindow::SessionEnding() {
  if (!store_.started() || !store_.holdsWholeSchedule()) return;
  try {
    Save();
  } catch (...) {
  }
}

// The tick's launches come first, as close to the second's start as they can:
// the clock display shows the second that the tick began in, set after them,
// and the store's put-off work waits until they are done. A viewer just
// launched is still loading when the tick ends, and the checkpoint's disk sync
// would slow its start: after a second with a launch, the checkpoint waits for
// the first second without one, a minute at most. The saves are in the store's
// log already; only their move into the main file waits.
void SchedulerWindow::TimerTick() {
  Guarded([this] {
    const TimeOfDay now = services_.clock.Now();
    const long long launchesBefore = launches_.made();
    {
      const LaunchesFirst first(*this);
      Guarded([this] { Tick(schedule_, services_.clock, services_.format, *this); });
    }
    if (clockDisplayShown_) view_.SetClockDisplay(now);
    store_.AfterTick(launches_.made() != launchesBefore);
  });
  Guarded([this] { RetryUnreadStore(); });
}

// While the store could not be read and nothing has been edited since, the
// load is tried again every few seconds; the first that succeeds restores
// every rule. A store still unreadable stays quiet: the first box said so.
void SchedulerWindow::RetryUnreadStore() {
  if (!store_.RetryWaits() || view_.NotesModified()) return;
  if (!store_.RetryDue()) return;
  try {
    Load();
    RefreshTimeline();
  } catch (const StoreUnreadable&) {
  } catch (const std::exception& error) {
    ShowError(ErrorBoxText(error.what()));
  }
}

void SchedulerWindow::ClockDisplayShown(bool shown) {
  const bool appears = shown && !clockDisplayShown_;
  clockDisplayShown_ = shown;
  if (appears) Guarded([this] { view_.SetClockDisplay(services_.clock.Now()); });
}

void SchedulerWindow::ServeTick(const TickPlan& plan) {
  const long long now = LocalSeconds(plan.reading.local);
  lateness_.reason = plan.reason;
  for (const DateTime& second : plan.late) {
    lateness_.lateSeconds = now - LocalSeconds(second);
    StandingClock standing(services_.clock, second.time);
    const LaunchesFirst first(*this);
    Guarded([&] { Tick(schedule_, standing, services_.format, *this); });
  }
  lateness_.lateSeconds = 0;
  if (plan.largeGap) {
    const LocalGap gap{LocalSeconds(plan.gapAfter), now};
    lateness_.catchingUp = gap;
    lateness_.gapSeconds = plan.gapSeconds;
    // Each launch of a catch-up is written down as it is made: they are
    // late already, and their line says by how much.
    Guarded([&] {
      SavesNeverCostALaunch sink(*this);
      const std::string account =
          CatchUpGap(schedule_, launches_.running(), gap, services_.clock, services_.format, sink);
      const ClockReading reading = services_.clock.Read();
      AppendTo(services_.history,
               GapLine({reading.local, reading.utcOffsetSeconds}, plan.gapSeconds, plan.reason, account));
      sink.Finish();
    });
    lateness_.catchingUp.reset();
  }
  lateness_.reason = LateReason::None;
  if (plan.serveNow) TimerTick();
  // After the launches and their history, never before them: a power request
  // (the wake-time file, the power plan, the inhibitor) must not delay one.
  Guarded([&] { power_.Update(schedule_, launches_.running(), plan.reading); });
}

void SchedulerWindow::WriteHistory(const std::string& line) {
  if (launches_.holding()) {
    launches_.HoldLine(line);
    return;
  }
  AppendTo(services_.history, line);
}

void SchedulerWindow::WriteHeld() noexcept {
  const LaunchBook::Held held = launches_.TakeHeld();
  for (const std::string& line : held.lines) AppendTo(services_.history, line);
  for (const Notice& notice : held.notices) Send(notice);
  if (!held.timeline) return;
  Guarded([this] { RefreshTimeline(); });
}

void SchedulerWindow::SaveClicked() {
  Guarded([this] { SaveNow(); });
}

void SchedulerWindow::ReloadClicked() {
  Guarded([this] { Load(); });
}

void SchedulerWindow::ExitClicked() {
  Guarded([this] {
    if (!store_.unread()) Save();
    exitFlag_ = true;
    view_.RequestClose();
  });
}

void SchedulerWindow::MinimizeClicked() {
  Guarded([this] { view_.Minimize(); });
}

void SchedulerWindow::RefreshClicked() {
  Guarded([this] { RefreshTimeline(); });
}

// Hands canali.txt to the launcher, which opens it in the editor of its type.
// Nothing is read back: the channel boxes keep their lists.
void SchedulerWindow::EditChannelsClicked() {
  Guarded([this] { Launch(std::string(kChannelFile), std::string()); });
}

void SchedulerWindow::CheckBoxToggled(int slot, bool checked) {
  Guarded([&] {
    if (checkBoxes_.at(static_cast<std::size_t>(slot)) == checked) return;
    store_.Edited();
    ArmedFlagRule(slot, checked);
  });
}

void SchedulerWindow::TextEdited(int slot, Field field, const std::string& text) {
  Guarded([&] { ApplyText(slot, field, text); });
}

void SchedulerWindow::TimeEdited(int slot, Field field, TimeOfDay time) {
  Guarded([&] { ApplyTime(slot, field, time); });
}

void SchedulerWindow::ApplyText(int slot, Field field, const std::string& text) {
  store_.Edited();
  if (field == Field::Channel) {
    schedule_.Recording(slot).channel = text;
    return;  // a channel is not on the timeline
  }
  fields_.SetText(slot, field, text);
  RefreshTimeline();
}

void SchedulerWindow::ApplyTime(int slot, Field field, TimeOfDay time) {
  store_.Edited();
  fields_.SetTime(slot, field, time);
  RefreshTimeline();
}

void SchedulerWindow::EnterText(int slot, Field field, const std::string& text) {
  // A channel box is not set by ApplyText, which takes it as already typed.
  if (field == Field::Channel) view_.SetText(slot, field, text);
  ApplyText(slot, field, text);
}

void SchedulerWindow::EnterTime(int slot, Field field, TimeOfDay time) { ApplyTime(slot, field, time); }

void SchedulerWindow::EnterCheckBox(int slot, bool checked) {
  store_.Edited();
  SetCheckBoxState(slot, checked);
}

void SchedulerWindow::RefreshTimeline() {
  if (launches_.holding()) {
    launches_.OweTimeline();  // laid out once the tick's launches are done
    return;
  }
  view_.ApplyTimeline(ComputeTimelineLayout(schedule_, services_.clock.Now(), services_.format));
}

// A save on the window's own account (the close rule, "Esci", the save
// before a launch) writes nothing while the store could not be read.
void SchedulerWindow::Save() {
  if (store_.unread()) return;
  SaveNow();
}

void SchedulerWindow::SaveNow() {
  Registry* registry = store_.registry();
  if (registry == nullptr) return;  // start-up has not run: nothing loaded, nothing to keep
  SaveSchedule(fields_, *registry, services_.files, services_.format);
  store_.Saved();
  fields_.Saved();
}

// A store that holds none of the values has never been saved: the window
// keeps a new schedule, which counts as loaded (a close saves it). Said once
// a run, with the store's place, so that a start under another user or
// another configuration folder is easy to tell from a lost schedule.
void SchedulerWindow::SayNewSchedule() {
  const std::string where = store_.registry()->Location();
  const std::string what =
      where.empty() ? std::string("no schedule was stored") : "no schedule was stored at \"" + QuotedText(where) + "\"";
  const ClockReading now = services_.clock.Read();
  AppendTo(services_.history, NoteLine({now.local, now.utcOffsetSeconds}, what + ": planora starts with a new one"));
}

void SchedulerWindow::Load() {
  Registry* registry = store_.registry();
  if (registry == nullptr) return;
  store_.LoadBegins();
  power_.ScheduleChanged();
  bool fresh = false;
  try {
    fresh = !StoreHoldsSchedule(*registry);
    if (fresh)
      LoadNewSchedule(fields_, services_.files);
    else
      LoadSchedule(fields_, *registry, services_.files, services_.format);
  } catch (const StoreUnreadable&) {
    store_.LoadUnreadable();
    throw;
  }
  if (store_.Loaded(fresh)) SayNewSchedule();
  // A recording that the loaded schedule no longer arms is no longer ours to stop.
  launches_.ForgetRunning([this](int slot) { return !schedule_.Armed(slot); });
  NoticeMissingViewer();
}

// Start-up found no viewer: each recording that the first load arms would
// fail unseen at its start, so each is told now, once.
void SchedulerWindow::NoticeMissingViewer() {
  if (std::exchange(viewer_.noticed, true) || !viewer_.missing) return;
  for (int slot : kRecordingSlots) {
    if (schedule_.Armed(slot)) Notify(FailureEvent::ViewerMissing, slot, *viewer_.missing);
  }
}

void SchedulerWindow::SetCheckBoxState(int slot, bool checked) {
  if (checkBoxes_.at(static_cast<std::size_t>(slot)) == checked) return;
  view_.SetCheckBox(slot, checked);
  ArmedFlagRule(slot, checked);
}

void SchedulerWindow::ArmedFlagRule(int slot, bool checked) {
  checkBoxes_.at(static_cast<std::size_t>(slot)) = checked;
  if (!checked) launches_.NotRunning(slot);
  schedule_.SetArmed(slot, checked);
  power_.ScheduleChanged();
  RefreshTimeline();
}

// The launch, then what it did: the set of running recordings, and a line of
// history with the real time of the launch. A launch handed to another thread
// comes back through LaunchFinished; a stop counts at once, so that a start
// still waiting never puts its recording back among the running ones.
void SchedulerWindow::Launch(const std::string& file, const std::string& parameters) {
  LaunchBook::Record record = launches_.Begin();
  HistoryEntry& entry = record.entry;
  if (record.announced) {
    const ClockReading now = services_.clock.Read();
    entry.when = {now.local, now.utcOffsetSeconds};
    entry.file = file;
    entry.parameters = parameters;
    entry.lateSeconds = lateness_.lateSeconds;
    entry.reason = lateness_.reason;
    if (lateness_.catchingUp && IsRecordingSlot(entry.slot)) {
      const RecordingSlot& recording = schedule_.Recording(entry.slot);
      const std::optional<long long> due =
          LastSecondIn(*lateness_.catchingUp, entry.kind == LaunchKind::Stop ? recording.stop : recording.start);
      if (due) entry.lateSeconds = lateness_.catchingUp->before - *due;
    }
  }
  if (!services_.startLaunch) {
    Finish(record, services_.launch(file, parameters));
    return;
  }
  if (record.announced && entry.kind == LaunchKind::Stop) launches_.StopHandedOn(entry.slot);
  const long long id = launches_.NextId();
  const bool viewer = record.announced && IsRecordingSlot(entry.slot);
  try {
    services_.startLaunch(id, viewer ? LaunchQueue::Viewer : LaunchQueue::Own, file, parameters);
  } catch (const std::exception& error) {
    Finish(record, LaunchResult{false, error.what()});
    return;
  }
  // Its result comes back in a later message, never inside startLaunch.
  launches_.Wait(id, std::move(record));
}

void SchedulerWindow::Finish(LaunchBook::Record& record, const LaunchResult& result) {
  if (!record.announced) return;
  const HistoryEntry& entry = record.entry;
  launches_.Finished(record, result, schedule_.Armed(entry.slot));
  WriteHistory(HistoryLine(entry));
  if (!result.started && IsRecordingSlot(entry.slot)) {
    Notify(entry.kind == LaunchKind::Start ? FailureEvent::StartFailed : FailureEvent::StopFailed, entry.slot,
           result.failure);
  }
}

// The schedule's texts and the reasons are in the window's encoding (a Windows
// front end's ANSI code page); the notice is UTF-8.
void SchedulerWindow::Notify(FailureEvent event, int slot, const std::string& reason) {
  const auto utf8 = [this](const std::string& text) {
    return services_.textToUtf8 ? services_.textToUtf8(text) : text;
  };
  RecordingSlot recording = schedule_.Recording(slot);
  recording.name = utf8(recording.name);
  recording.channel = utf8(recording.channel);
  Notice notice = FailureNotice(event, slot, recording, utf8(reason));
  if (launches_.holding()) {
    launches_.HoldNotice(std::move(notice));
    return;
  }
  Send(notice);
}

void SchedulerWindow::Send(const Notice& notice) noexcept {
  if (!services_.notify) return;
  try {
    services_.notify(notice.summary, notice.body);
  } catch (...) {
  }
}

// In the history's words: the gap, then the catch-up's account of the start.
void SchedulerWindow::StartLeftOut(int slot, const std::string& item) {
  Notify(FailureEvent::StartLeftOut, slot, GapText(lateness_.gapSeconds, lateness_.reason, "not replayed: " + item));
}

void SchedulerWindow::LaunchFinished(long long id, const LaunchResult& result) {
  std::optional<LaunchBook::Record> record = launches_.Returned(id);
  if (!record) return;
  Guarded([&] { Finish(*record, result); });
  Guarded([this] { power_.Update(schedule_, launches_.running(), services_.clock.Read()); });
}

void SchedulerWindow::AbandonLaunches() {
  Guarded([this] {
    for (LaunchBook::Record& record : launches_.TakeWaiting()) {
      if (!record.announced) continue;
      record.entry.result = LaunchResult{false, std::string(kLaunchAbandoned)};
      AppendTo(services_.history, HistoryLine(record.entry));
    }
  });
}

void SchedulerWindow::Announce(int slot, LaunchKind kind) { launches_.Announce(slot, kind); }

void SchedulerWindow::NotSaved(const std::string& message) { launches_.NotSaved(message); }

void SchedulerWindow::Disarm(int slot) {
  SetCheckBoxState(slot, false);
  schedule_.SetArmed(slot, false);
}

}  // namespace planora
