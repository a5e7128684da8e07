/*
 * Turns an argument list into a Command and, for --set, its fields into typed edits. This happens
 * in two stages: ParseCommand checks the shape, the slot and the field names, and CommandEdits
 * later reads the values. What fails in the first stage throws UsageError and ends as exit 2 with
 * the usage; a bad value throws a plain runtime_error, which Answered turns into exit 1. Both
 * stages look names up in kFieldNames, so CommandEdits relies on names that ParseCommand has let
 * through.
 */
#include "command_arguments.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "quoted_input.h"
#include "time_format.h"

#ifndef PLANORA_VERSION
// Has to be a string literal, since HelpOrVersion joins it to the literals on either side.
#define PLANORA_VERSION "unknown"
#endif

namespace planora {

namespace {

// The fields that --set takes, and the slots that have them.
struct FieldName {
  std::string_view name;
  Field field;
  bool (*has)(int slot);
};

// Both start and time lead to Field::Start: recording slots take the one, action slots the other,
// so start=20:00 on slot 7 is refused. The file entry tests IsActionSlot before it looks at the
// slot's kind. A field added here also needs its line in UsageText, and a step in CommandEdits if
// its value is more than text.
constexpr std::array<FieldName, 7> kFieldNames = {{
    {"armed", Field::Armed, [](int slot) { return IsSlotNumber(slot); }},
    {"name", Field::Name, IsRecordingSlot},
    {"start", Field::Start, IsRecordingSlot},
    {"stop", Field::Stop, IsRecordingSlot},
    {"channel", Field::Channel, IsRecordingSlot},
    {"time", Field::Start, IsActionSlot},
    {"file", Field::File, [](int slot) { return IsActionSlot(slot) && Slot(slot).kind == SlotKind::RunFile; }},
}};

// The match is exact, so "Name" finds nothing. The pointer leads into the constant table and stays
// valid.
const FieldName* FindField(std::string_view name) {
  for (const FieldName& entry : kFieldNames) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

bool HoldsLineBreakOrTab(std::string_view text) { return text.find_first_of("\t\r\n") != std::string_view::npos; }

// from_chars takes no leading space or plus sign and stops at the first character that does not
// fit, so the end is compared as well: "3x" reads as 3 but is refused. "15" reads whole and then
// fails IsSlotNumber.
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

bool YesOrNo(const std::string& value) {
  if (value == "yes") return true;
  if (value == "no") return false;
  throw std::runtime_error(QuotedInput(value) + " is not yes or no");
}

}  // namespace

Command ParseCommand(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError("no command");
  // Comes first because CommandRequestLine separates arguments with tabs and ends the request with
  // a line break; refused here, such an argument gets the usage and exit 2.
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
  // Has to precede the plain --list below, whose check for a lone argument would refuse --json.
  if (first == "--list" && args.size() == 2 && args[1] == "--json") return Command{CommandKind::List, 0, {}, true};
  if (first == "--list") return alone(CommandKind::List);
  if (first != "--set") throw UsageError("unknown option " + QuotedInput(first));
  if (args.size() < 3) throw UsageError("--set takes a slot and at least one FIELD=VALUE");
  const int slot = SlotNumber(args[1]);
  std::size_t firstField = 2;
  std::optional<std::string> from;
  std::optional<int> device;
  // The options are taken only in this order, straight after the slot. In "--set 3 --from anna
  // name=News" the fields begin at index 4; with "--device 2" after the name they begin at index
  // 6. The size checks guard the indexing and also leave room for one field.
  if (args[2] == "--from") {
    if (args.size() < 5) throw UsageError("--set takes a slot, --from NAME and at least one FIELD=VALUE");
    from = args[3];
    firstField = 4;
    if (args[4] == "--device") {
      if (args.size() < 7) throw UsageError("--set takes a slot, --from NAME --device N and at least one FIELD=VALUE");
      device = DeviceNumber(args[5]);
      firstField = 6;
    }
  }
  Command command{CommandKind::Set, slot, {}, false, std::move(from), device};
  for (std::size_t i = firstField; i < args.size(); ++i) {
    const std::string& setting = args[i];
    // Only the first equals sign splits, so name=a=b sets the name to "a=b", and name= gives an
    // empty value. Values are not judged here.
    const std::size_t equals = setting.find('=');
    if (equals == std::string::npos) throw UsageError(QuotedInput(setting) + " is not FIELD=VALUE");
    std::string name = setting.substr(0, equals);
    const FieldName* field = FindField(name);
    if (field == nullptr) throw UsageError(QuotedInput(name) + " is not a field");
    if (!field->has(command.slot)) {
      throw UsageError("slot " + std::to_string(command.slot) + " has no field " + QuotedInput(name));
    }
    // Comparing names is enough, though start and time share a Field, because no slot takes both.
    for (const auto& given : command.fields) {
      if (given.first == name) throw UsageError("the field " + QuotedInput(name) + " is given twice");
    }
    command.fields.emplace_back(std::move(name), setting.substr(equals + 1));
  }
  return command;
}

// Expects a command from ParseCommand, as the result of FindField is used without a test. The
// first bad value throws, so the caller gets either the whole list or nothing to apply.
std::vector<Edit> CommandEdits(const Command& command) {
  std::vector<Edit> edits;
  for (const auto& [name, value] : command.fields) {
    Edit edit{command.slot, FindField(name)->field, value, {}, false};
    if (edit.field == Field::Start || edit.field == Field::Stop) edit.time = CommandLineTime(value);
    if (edit.field == Field::Armed) edit.armed = YesOrNo(value);
    edits.push_back(std::move(edit));
  }
  // The stable partition keeps the other edits in the order given: armed=yes start=20:00
  // stop=21:00 becomes start, stop, armed.
  std::stable_partition(edits.begin(), edits.end(), [](const Edit& edit) { return edit.field != Field::Armed; });
  return edits;
}

// Call it only when IsHelpOrVersion holds: a kind other than Help gets the version text.
CommandAnswer HelpOrVersion(const Command& command) {
  if (command.kind == CommandKind::Help) return {0, UsageText()};
  return {0, "planora " PLANORA_VERSION "\n"};
}

CommandAnswer UsageAnswer(const UsageError& error) {
  return {2, "planora: " + std::string(error.what()) + "\n" + UsageText()};
}

// Values of a --set are not read at this point, so armed=maybe passes here and is refused later by
// CommandEdits.
std::optional<CommandAnswer> AnswerWithoutSchedule(const std::vector<std::string>& args) {
  try {
    const Command command = ParseCommand(args);
    if (IsHelpOrVersion(command)) return HelpOrVersion(command);
  } catch (const UsageError& error) {
    return UsageAnswer(error);
  }
  return std::nullopt;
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

// At least one colon is required, so "2030" is refused here while "20:30" goes on to TimeFromText.
// The default TimeFormat is passed in place of the user's own, which keeps scripts independent of
// the locale.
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

}  // namespace planora
