#include "running_window_answer.h"

#include <exception>
#include <stdexcept>

#include "command_arguments.h"
#include "history.h"
#include "quoted_input.h"
#include "schedule_json.h"
#include "schedule_listing.h"

namespace planora {

namespace {

// Start-up runs as the window is first shown, minimised or not; it stops
// short of the store only when the store's access object cannot be made.
constexpr std::string_view kNotStartedUp =
    "planora's start-up could not open the schedule store (the window says why): nothing is listed or set";
constexpr std::string_view kLoadFailed =
    "The window's last load of the schedule failed: nothing is listed or set until a load (Ricarica) or a save "
    "(Salva) in the window succeeds";

void ApplyTo(SchedulerWindow& window, const Edit& edit) {
  switch (edit.field) {
    case Field::Start:
    case Field::Stop:
      window.EnterTime(edit.slot, edit.field, edit.time);
      return;
    case Field::Armed:
      window.EnterCheckBox(edit.slot, edit.armed);
      return;
    case Field::Name:
    case Field::File:
    case Field::Channel:
      window.EnterText(edit.slot, edit.field, edit.text);
      return;
  }
}

// The history's line of a change from planora-remote, e.g.
//   2026-12-14 21:29:05 +0100 slot 3 set from phone 17 "living-room phone": armed="yes" start="21:30"
//   2026-12-14 21:29:05 +0100 slot 3 set from "this PC": armed="no"
// the first a paired device's (its number, then its name), the second the
// user's own page's: no name a device gives itself turns the one into the
// other. Every value is quoted, so that one holding spaces (`x start=23:00`)
// can never read as a field of its own.
std::string RemoteChangeLine(const ClockReading& now, const Command& command) {
  const std::string who =
      command.device ? RemoteDeviceText(*command.device, *command.from) : "\"" + QuotedText(*command.from) + "\"";
  std::string what = "slot " + std::to_string(command.slot) + " set from " + who + ":";
  for (const auto& [name, value] : command.fields) what += " " + name + "=\"" + QuotedText(value) + "\"";
  return NoteLine({now.local, now.utcOffsetSeconds}, what);
}

// The summary lines of remote devices' busy hours, owed by now.
void WriteDueLines(SchedulerWindow& window) {
  for (const std::string& line : window.remoteChanges().TakeDueLines(window.clock().Read())) {
    AppendTo(window.history(), line);
  }
}

// The --list --json of the running copy: the window's values, unsaved edits
// included, or why it holds no schedule to show.
std::string WindowJson(SchedulerWindow& window) {
  ScheduleJsonFacts facts;
  facts.now = window.clock().Read();
  facts.running = true;
  if (!window.started())
    facts.notShown = std::string(kNotStartedUp);
  else if (!window.holdsWholeSchedule())
    facts.notShown = std::string(kLoadFailed);
  facts.saved = !window.newSchedule();
  facts.channels = window.channels();
  facts.viewerMissing = window.missingViewer();
  if (window.history() != nullptr) facts.history = window.history()->LastLines(kJsonHistoryLines);
  facts.textToUtf8 = window.textToUtf8();
  return ScheduleJson(window.schedule(), facts);
}

}  // namespace

CommandAnswer AnswerInRunningWindow(SchedulerWindow& window, const std::vector<std::string>& args) {
  // Whatever the command, the summary lines of hours that have ended.
  WriteDueLines(window);
  return Answered([&] {
    const Command command = ParseCommand(args);
    if (IsHelpOrVersion(command)) return HelpOrVersion(command);
    if (command.json) return CommandAnswer{0, WindowJson(window)};
    if (!window.started()) throw std::runtime_error(std::string(kNotStartedUp));
    if (!window.holdsWholeSchedule()) throw std::runtime_error(std::string(kLoadFailed));
    if (command.kind == CommandKind::List) {
      std::string listing = ScheduleListing(window.schedule(), window.clock().NowDateTime());
      if (window.newSchedule()) listing += std::string(kNewScheduleLine) + "\n";
      // A viewer that is not where the launches look makes every recording
      // fail: said last, where a look at the end of the list finds it.
      if (window.missingViewer()) listing += "viewer missing\t" + *window.missingViewer() + "\n";
      return CommandAnswer{0, listing};
    }
    const std::vector<Edit> edits = CommandEdits(command);
    const std::string before = SlotLine(window.schedule(), command.slot);
    for (const Edit& edit : edits) ApplyTo(window, edit);
    if (command.from) {
      // A remote write that changes nothing is answered, but neither saved
      // nor written down: a device that repeats itself fills no history.
      if (SlotLine(window.schedule(), command.slot) == before) return CommandAnswer{0, before};
      const ClockReading now = window.clock().Read();
      const bool ownLine =
          !command.device || window.remoteChanges().Admit(*command.device, *command.from, command.slot, now);
      WriteDueLines(window);
      if (ownLine) AppendTo(window.history(), RemoteChangeLine(now, command));
    }
    try {
      window.SaveOrThrow();
    } catch (const std::exception& error) {
      throw std::runtime_error("The window holds the new values, but they are not saved: " +
                               ErrorBoxText(error.what()));
    }
    return CommandAnswer{0, SlotLine(window.schedule(), command.slot)};
  });
}

std::string AnswerRequestLine(SchedulerWindow& window, const std::string& line) {
  const std::optional<std::vector<std::string>> args = CommandRequestArguments(line);
  if (!args) return CommandAnswerText({2, UsageText()});
  return CommandAnswerText(AnswerInRunningWindow(window, *args));
}

}  // namespace planora
