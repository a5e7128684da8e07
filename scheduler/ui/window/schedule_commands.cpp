#include "schedule_commands.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <exception>
#include <map>
#include <stdexcept>

#include "civil_date.h"
#include "history.h"
#include "model_fields.h"
#include "next_start.h"
#include "power_keeper.h"
#include "quoted_input.h"
#include "schedule_json.h"

#ifndef PLANORA_VERSION
#define PLANORA_VERSION "unknown"
#endif

namespace planora {

namespace {

constexpr std::string_view kRequestWord = "command";
constexpr long long kDaySeconds = 86'400;

// Start-up runs as the window is first shown, minimised or not; it stops
// short of the store only when the store's access object cannot be made.
constexpr std::string_view kNotStartedUp =
    "planora's start-up could not open the schedule store (the window says why): nothing is listed or set";
constexpr std::string_view kLoadFailed =
    "The window's last load of the schedule failed: nothing is listed or set until a load (Ricarica) or a save "
    "(Salva) in the window succeeds";
// A store that holds none of the values, with no copy running.
constexpr std::string_view kNothingStored = "No schedule is stored yet: start planora and save it (Salva) once";
// The listing's last line for a schedule that no save has stored yet.
constexpr std::string_view kNewScheduleLine = "new schedule, not saved yet";

// A command line that does not parse: exit 2 with the usage.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class CommandKind { Help, Version, List, Set };

struct Command {
  CommandKind kind = CommandKind::List;
  int slot = 0;
  std::vector<std::pair<std::string, std::string>> fields;  // in the order given
  bool json = false;                                        // --list --json
  std::optional<std::string> from = std::nullopt;           // --set N --from NAME: a remote change
  std::optional<int> device = std::nullopt;                 // --set N --from NAME --device N: a phone's
};

// The fields that --set takes, and the slots that have them.
struct FieldName {
  std::string_view name;
  Field field;
  bool (*has)(int slot);
};

constexpr std::array<FieldName, 7> kFieldNames = {{
    {"armed", Field::Armed, [](int slot) { return IsSlotNumber(slot); }},
    {"name", Field::Name, IsRecordingSlot},
    {"start", Field::Start, IsRecordingSlot},
    {"stop", Field::Stop, IsRecordingSlot},
    {"channel", Field::Channel, IsRecordingSlot},
    {"time", Field::Start, IsActionSlot},
    {"file", Field::File, [](int slot) { return IsActionSlot(slot) && Slot(slot).kind == SlotKind::RunFile; }},
}};

const FieldName* FindField(std::string_view name) {
  for (const FieldName& entry : kFieldNames) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

bool HoldsLineBreakOrTab(std::string_view text) { return text.find_first_of("\t\r\n") != std::string_view::npos; }

int SlotNumber(std::string_view text) {
  int slot = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), slot);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || !IsSlotNumber(slot)) {
    throw UsageError(QuotedInput(text) + " is not a slot (1-14)");
  }
  return slot;
}

// A paired device's number, as planora-remote gives them: 1 and on.
int DeviceNumber(std::string_view text) {
  int device = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), device);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || device < 1) {
    throw UsageError("'" + std::string(text) + "' is not a device number");
  }
  return device;
}

Command Parse(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError("no command");
  for (const std::string& arg : args) {
    if (HoldsLineBreakOrTab(arg)) throw UsageError("an argument holds a tab or a line break");
  }
  const std::string& first = args.front();
  const auto alone = [&](CommandKind kind) {
    if (args.size() != 1) throw UsageError(first + " takes no arguments");
    return Command{kind, 0, {}};
  };
  if (first == "--help") return alone(CommandKind::Help);
  if (first == "--version") return alone(CommandKind::Version);
  if (first == "--list" && args.size() == 2 && args[1] == "--json") return Command{CommandKind::List, 0, {}, true};
  if (first == "--list") return alone(CommandKind::List);
  if (first != "--set") throw UsageError("unknown option " + QuotedInput(first));
  if (args.size() < 3) throw UsageError("--set takes a slot and at least one FIELD=VALUE");
  Command command{CommandKind::Set, SlotNumber(args[1]), {}};
  std::size_t firstField = 2;
  if (args[2] == "--from") {
    if (args.size() < 5) throw UsageError("--set takes a slot, --from NAME and at least one FIELD=VALUE");
    command.from = args[3];
    firstField = 4;
    if (args[4] == "--device") {
      if (args.size() < 7) throw UsageError("--set takes a slot, --from NAME --device N and at least one FIELD=VALUE");
      command.device = DeviceNumber(args[5]);
      firstField = 6;
    }
  }
  for (std::size_t i = firstField; i < args.size(); ++i) {
    const std::string& setting = args[i];
    const std::size_t equals = setting.find('=');
    if (equals == std::string::npos) throw UsageError(QuotedInput(setting) + " is not FIELD=VALUE");
    std::string name = setting.substr(0, equals);
    const FieldName* field = FindField(name);
    if (field == nullptr) throw UsageError(QuotedInput(name) + " is not a field");
    if (!field->has(command.slot)) {
      throw UsageError("slot " + std::to_string(command.slot) + " has no field " + QuotedInput(name));
    }
    for (const auto& given : command.fields) {
      if (given.first == name) throw UsageError("the field " + QuotedInput(name) + " is given twice");
    }
    command.fields.emplace_back(std::move(name), setting.substr(equals + 1));
  }
  return command;
}

std::string Line(std::string_view text) { return std::string(text) + "\n"; }

CommandAnswer HelpOrVersion(const Command& command) {
  if (command.kind == CommandKind::Help) return {0, UsageText()};
  return {0, "planora " PLANORA_VERSION "\n"};
}

CommandAnswer UsageAnswer(const UsageError& error) {
  return {2, "planora: " + std::string(error.what()) + "\n" + UsageText()};
}

// Runs a command's handler: a command line that does not parse answers 2
// with the usage, a refusal or a bad value 1 with its message.
template <typename Handler>
CommandAnswer Answered(Handler handler) {
  try {
    return handler();
  } catch (const UsageError& error) {
    return UsageAnswer(error);
  } catch (const std::exception& error) {
    return {1, Line(ErrorBoxText(error.what()))};
  }
}

// One field of a --set, its value read and checked.
struct Edit {
  int slot = 0;
  Field field = Field::Name;
  std::string text;
  TimeOfDay time;
  bool armed = false;
};

bool YesOrNo(const std::string& value) {
  if (value == "yes") return true;
  if (value == "no") return false;
  throw std::runtime_error(QuotedInput(value) + " is not yes or no");
}

// Every value read before any is applied, so that one bad value changes
// nothing. The armed flags come last: an armed slot's times are its new ones.
std::vector<Edit> Edits(const Command& command) {
  std::vector<Edit> edits;
  for (const auto& [name, value] : command.fields) {
    Edit edit{command.slot, FindField(name)->field, value, {}, false};
    if (edit.field == Field::Start || edit.field == Field::Stop) edit.time = CommandLineTime(value);
    if (edit.field == Field::Armed) edit.armed = YesOrNo(value);
    edits.push_back(std::move(edit));
  }
  std::stable_partition(edits.begin(), edits.end(), [](const Edit& edit) { return edit.field != Field::Armed; });
  return edits;
}

void ApplyTo(ScheduleFields& fields, const Edit& edit) {
  switch (edit.field) {
    case Field::Start:
    case Field::Stop:
      fields.SetTime(edit.slot, edit.field, edit.time);
      return;
    case Field::Armed:
      fields.SetArmedAndCheckBox(edit.slot, edit.armed);
      return;
    case Field::Name:
    case Field::File:
    case Field::Channel:
      fields.SetText(edit.slot, edit.field, edit.text);
      return;
  }
}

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

// A recording's span on the local calendar, in seconds.
struct Span {
  long long begin = 0;
  long long end = 0;
};

// The spans of an armed recording that reach into [now, now + 24 h]: one
// that began yesterday or today and is still under way, and the ones to
// come; a one-shot recording only its first of them.
std::vector<Span> SpansAhead(const RecordingSlot& recording, bool oneShot, long long midnight, long long now) {
  const long long start = recording.start.ms / 1000;
  const long long stop = recording.stop.ms / 1000;
  const long long length = stop >= start ? stop - start : stop + kDaySeconds - start;
  std::vector<Span> spans;
  for (long long day = -1; day <= 1; ++day) {
    const Span span{midnight + day * kDaySeconds + start, midnight + day * kDaySeconds + start + length};
    if (span.end < now || span.begin > now + kDaySeconds) continue;
    spans.push_back(span);
    if (oneShot) break;
  }
  return spans;
}

// The values read by a load, by name, so that the form of the stored times
// can be told afterwards.
class ReadsKept final : public Registry {
 public:
  explicit ReadsKept(Registry& registry) : registry_(registry) {}
  std::string ReadStoredText(std::string_view key, std::string_view name, std::string_view fallback) override {
    std::string text = registry_.ReadStoredText(key, name, fallback);
    read_[std::string(name)] = text;
    return text;
  }
  void WriteStoredText(std::string_view key, std::string_view name, std::string_view text) override {
    registry_.WriteStoredText(key, name, text);
  }
  void WriteStoredTexts(std::string_view key, const std::vector<StoredValue>& values) override {
    registry_.WriteStoredTexts(key, values);
  }
  void BeginRead() override { registry_.BeginRead(); }
  void EndRead() noexcept override { registry_.EndRead(); }

  const std::string& Read(std::string_view name) const { return read_.at(std::string(name)); }
  bool WasRead(std::string_view name) const { return read_.contains(std::string(name)); }

 private:
  Registry& registry_;
  std::map<std::string, std::string> read_;
};

// The side files of a caller that is not the running copy: there are none.
class NoSideFiles final : public TextFiles {
 public:
  bool Exists(const std::string&) override { return false; }
  std::string ReadAll(const std::string& name, std::size_t) override {
    throw std::runtime_error("Cannot open file " + name);
  }
  void WriteAll(const std::string& name, std::string_view) override {
    throw std::runtime_error("Cannot create file " + name);
  }
};

bool IsTimeRow(const StoredRow& row) { return row.field == Field::Start || row.field == Field::Stop; }

// The form in which the stored times were written, among those that the
// locale of `format` writes: its own, with or without the hour's leading
// zero, in 12 or 24 hours. A desktop copy under another locale wrote them;
// written back in their own form, it reads them again.
TimeFormat StoredTimesFormat(const ReadsKept& reads, const TimeFormat& format) {
  // The first stored time that `form` would not write back as it stands.
  const auto firstNotWritten = [&](const TimeFormat& form) -> std::optional<std::string> {
    for (const StoredRow& row : StoredRows()) {
      if (!IsTimeRow(row)) continue;
      const std::string& text = reads.Read(row.valueName);
      if (TimeText(form, TimeFromText(format, text)) != text) return text;
    }
    return std::nullopt;
  };
  const std::optional<std::string> example = firstNotWritten(format);
  if (!example) return format;
  for (const bool twelveHour : {format.twelveHour, false}) {
    for (const bool leadingZero : {format.hourLeadingZero, !format.hourLeadingZero}) {
      TimeFormat form = format;
      form.twelveHour = twelveHour;
      form.hourLeadingZero = leadingZero;
      if (!firstNotWritten(form)) return form;
    }
  }
  throw std::runtime_error("The stored times are not in a form that this locale writes (for example " +
                           QuotedInput(*example) + "): nothing is changed");
}

// Loads the stored schedule into `fields` from `reads`; a failure says what
// stands in the way.
void LoadStored(ScheduleFields& fields, ReadsKept& reads, const TimeFormat& format) {
  NoSideFiles noSideFiles;
  try {
    LoadSchedule(fields, reads, noSideFiles, format);
  } catch (const StoreUnreadable&) {
    throw;
  } catch (const std::exception& error) {
    // An absent value reads as its own name: no schedule has been saved.
    for (const StoredRow& row : StoredRows()) {
      if (IsTimeRow(row) && reads.WasRead(row.valueName) && reads.Read(row.valueName) == row.valueName) {
        throw std::runtime_error(std::string(kNothingStored));
      }
    }
    throw std::runtime_error(std::string("The stored schedule cannot be read under this locale: ") + error.what());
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

std::vector<std::string> OwnArguments(const std::vector<std::string>& argv) {
  const auto first = std::ranges::find_if(argv, [](const std::string& arg) { return arg.starts_with("--"); });
  return {first, argv.end()};
}

std::optional<CommandAnswer> AnswerWithoutSchedule(const std::vector<std::string>& args) {
  try {
    const Command command = Parse(args);
    if (command.kind == CommandKind::Help || command.kind == CommandKind::Version) return HelpOrVersion(command);
  } catch (const UsageError& error) {
    return UsageAnswer(error);
  }
  return std::nullopt;
}

std::string CommandRequestLine(const std::vector<std::string>& args) {
  std::string line(kRequestWord);
  for (const std::string& arg : args) {
    if (HoldsLineBreakOrTab(arg)) throw std::invalid_argument("an argument holds a tab or a line break");
    line += '\t';
    line += arg;
  }
  return line + "\n";
}

std::optional<std::vector<std::string>> CommandRequestArguments(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  if (!line.starts_with(kRequestWord)) return std::nullopt;
  line.remove_prefix(kRequestWord.size());
  std::vector<std::string> args;
  if (line.empty()) return args;
  if (line.front() != '\t') return std::nullopt;
  line.remove_prefix(1);
  for (;;) {
    const std::size_t tab = line.find('\t');
    args.emplace_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return args;
    line.remove_prefix(tab + 1);
  }
}

std::string CommandAnswerText(const CommandAnswer& answer) {
  std::string text = std::to_string(answer.exitCode) + "\n" + answer.text;
  // The caller takes an answer that ends in a line break as whole.
  if (!text.ends_with('\n')) text += '\n';
  return text;
}

CommandAnswer CommandAnswerOfText(std::string_view text) {
  const std::size_t end = text.find('\n');
  int exitCode = -1;
  if (end != std::string_view::npos && end > 0) {
    const auto [stop, error] = std::from_chars(text.data(), text.data() + end, exitCode);
    if (error != std::errc{} || stop != text.data() + end) exitCode = -1;
  }
  if (exitCode < 0 || exitCode > 255) return {1, Line(kNotAnswering)};
  return {exitCode, std::string(text.substr(end + 1))};
}

CommandAnswer AnswerInRunningWindow(SchedulerWindow& window, const std::vector<std::string>& args) {
  // Whatever the command, the summary lines of hours that have ended.
  WriteDueLines(window);
  return Answered([&] {
    const Command command = Parse(args);
    if (command.kind == CommandKind::Help || command.kind == CommandKind::Version) return HelpOrVersion(command);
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
    const std::vector<Edit> edits = Edits(command);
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

CommandAnswer AnswerFromStore(Registry& registry, const TimeFormat& format, Clock& clock,
                              const std::vector<std::string>& args) {
  return Answered([&] {
    const Command command = Parse(args);
    if (command.kind == CommandKind::Help || command.kind == CommandKind::Version) return HelpOrVersion(command);
    Schedule schedule;
    if (!StoreHoldsSchedule(registry)) {
      // Never saved: what a first start would show, said to be so. A change
      // has nothing to go into that the desktop copy would load as the user's.
      if (command.kind != CommandKind::List) throw std::runtime_error(std::string(kNothingStored));
      return CommandAnswer{0, ScheduleListing(schedule, clock.NowDateTime()) + std::string(kNewScheduleLine) + "\n"};
    }
    ModelFields fields(schedule);
    ReadsKept reads(registry);
    LoadStored(fields, reads, format);
    if (command.kind == CommandKind::List) return CommandAnswer{0, ScheduleListing(schedule, clock.NowDateTime())};
    const std::vector<Edit> edits = Edits(command);
    const TimeFormat storedForm = StoredTimesFormat(reads, format);
    for (const Edit& edit : edits) ApplyTo(fields, edit);
    std::vector<StoredValue> values;
    for (const StoredRow& row : StoredRows()) values.push_back({row.valueName, StoredText(fields, row, storedForm)});
    registry.WriteStoredTexts(kStoreKey, values);
    return CommandAnswer{0, SlotLine(schedule, command.slot)};
  });
}

std::string UsageText() {
  return "usage: planora [--list [--json] | --set SLOT FIELD=VALUE... | --help | --version]\n"
         "  --list     the fourteen slots, the next recording start, the next wake time\n"
         "             and the armed recordings that overlap within the next 24 hours;\n"
         "             with --json as one JSON object, with the channel list and the\n"
         "             newest lines of the history besides\n"
         "  --set      sets fields of slot SLOT (1-14) as if typed in the window, and saves\n"
         "             (--set SLOT --from NAME [--device N] ... also writes the change to the\n"
         "             history, as planora-remote does for the user's page and for paired\n"
         "             device number N; a change that changes nothing is neither saved\n"
         "             nor written down):\n"
         "               armed=yes|no                             every slot\n"
         "               name=, start=, stop=, channel=           recording slots 1-6, 11-14\n"
         "               time=                                    slots 7-10\n"
         "               file=                                    slots 8-10\n"
         "             times are 24-hour HH:MM or HH:MM:SS\n"
         "  --help     this text\n"
         "  --version  planora's version\n";
}

std::string SlotLine(const Schedule& schedule, int slot) {
  const SlotInfo& info = Slot(slot);
  std::string line = std::to_string(slot) + "\t" + (info.oneShot ? "once" : "daily") + "\t" +
                     std::string(SlotKindWord(Slot(slot).kind)) + "\t" + (schedule.Armed(slot) ? "yes" : "no") + "\t";
  if (IsRecordingSlot(slot)) {
    const RecordingSlot& recording = schedule.Recording(slot);
    // The texts come from the user and canali.txt: escaped, so that a tab
    // cannot add a field nor a control character reach the caller's terminal.
    line += EscapeField(recording.name) + "\t" + ListedTime(recording.start) + "\t" + ListedTime(recording.stop) +
            "\t" + EscapeField(recording.channel);
  } else {
    const ActionSlot& action = schedule.Action(slot);
    line += (info.kind == SlotKind::RunFile ? EscapeField(action.file) : std::string()) + "\t" +
            ListedTime(action.time) + "\t\t";
  }
  return line + "\n";
}

std::string ScheduleListing(const Schedule& schedule, const DateTime& now) {
  std::string text;
  for (int slot = 1; slot <= kSlotCount; ++slot) text += SlotLine(schedule, slot);
  const std::optional<NextStart> next = NextRecordingStart(schedule, now);
  if (next) {
    text += "next start\t" + LocalTimeText(next->when) + "\t" + std::to_string(next->slot) + "\n";
    text += "next wake\t" + LocalTimeText(FromLocalSeconds(LocalSeconds(next->when) - PowerKeeper::kWakeLeadSeconds)) +
            "\n";
  } else {
    text += "next start\tnone\nnext wake\tnone\n";
  }
  for (const auto& [first, second] : OverlappingRecordings(schedule, now)) {
    text += "overlap\t" + std::to_string(first) + "\t" + std::to_string(second) + "\n";
  }
  return text;
}

std::vector<std::pair<int, int>> OverlappingRecordings(const Schedule& schedule, const DateTime& now) {
  const long long nowSeconds = LocalSeconds(now);
  const long long midnight = LocalSeconds(DateTime{now.date, {}});
  std::vector<std::pair<int, std::vector<Span>>> armed;
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    if (!IsRecordingSlot(slot) || !schedule.Armed(slot)) continue;
    armed.emplace_back(slot, SpansAhead(schedule.Recording(slot), Slot(slot).oneShot, midnight, nowSeconds));
  }
  std::vector<std::pair<int, int>> pairs;
  for (std::size_t i = 0; i < armed.size(); ++i) {
    for (std::size_t j = i + 1; j < armed.size(); ++j) {
      const bool meet = std::ranges::any_of(armed[i].second, [&](const Span& a) {
        return std::ranges::any_of(armed[j].second, [&](const Span& b) {
          // Touching counts: the viewer has one tuner, and the stop of one
          // (/StopRecord /Exit) ends the other that starts in its second.
          return a.begin <= b.end && b.begin <= a.end;
        });
      });
      if (meet) pairs.emplace_back(armed[i].first, armed[j].first);
    }
  }
  return pairs;
}

TimeOfDay CommandLineTime(std::string_view text) {
  // Only digits and colons: a locale's AM/PM or other separators are not taken.
  const bool plain = !text.empty() && text.find_first_not_of("0123456789:") == std::string_view::npos &&
                     std::ranges::count(text, ':') >= 1;
  if (!plain) throw std::runtime_error(QuotedInput(text) + " is not a valid time");
  return TimeFromText(TimeFormat{}, text);
}

bool IsJsonListing(const std::vector<std::string>& args) {
  return args.size() == 2 && args[0] == "--list" && args[1] == "--json";
}

CommandAnswer AnswerFromStore(Registry& registry, const TimeFormat& format, Clock& clock,
                              const std::vector<std::string>& args, History* history,
                              std::function<std::string(std::string_view)> textToUtf8) {
  if (!IsJsonListing(args)) return AnswerFromStore(registry, format, clock, args);
  ScheduleJsonFacts facts;
  facts.textToUtf8 = std::move(textToUtf8);
  facts.now = clock.Read();
  if (history != nullptr) facts.history = history->LastLines(kJsonHistoryLines);
  Schedule schedule;
  try {
    if (!StoreHoldsSchedule(registry)) {
      facts.saved = false;
      return {0, ScheduleJson(schedule, facts)};
    }
    ModelFields fields(schedule);
    ReadsKept reads(registry);
    LoadStored(fields, reads, format);
  } catch (const std::exception& error) {
    facts.notShown = error.what();
    schedule = Schedule{};
  }
  return {0, ScheduleJson(schedule, facts)};
}

}  // namespace planora
