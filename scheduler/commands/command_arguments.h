#pragma once
// The command line's arguments read into a command (the usage, the slot, the
// --set fields and their values), and how a command's handler answers: a
// command line that does not parse exit 2 with the usage, a refusal or a bad
// value exit 1 with its message. Shared by the answers from the store and
// from the running window.

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "command_wire.h"
#include "error_box_text.h"
#include "schedule.h"
#include "time_of_day.h"

namespace planora {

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

// Throws UsageError with what does not parse.
Command ParseCommand(const std::vector<std::string>& args);

// One field of a --set, its value read and checked.
struct Edit {
  int slot = 0;
  Field field = Field::Name;
  std::string text;
  TimeOfDay time;
  bool armed = false;
};

// Every value of a --set read before any is applied, so that one bad value
// changes nothing. The armed flags come last: an armed slot's times are its
// new ones.
std::vector<Edit> CommandEdits(const Command& command);

std::string UsageText();

// The answer to --help or --version.
CommandAnswer HelpOrVersion(const Command& command);
inline bool IsHelpOrVersion(const Command& command) {
  return command.kind == CommandKind::Help || command.kind == CommandKind::Version;
}

// Answers that need no schedule: --help, --version, and a command line that
// does not parse (exit 2 with the usage). Nothing for --list / --set that parse.
std::optional<CommandAnswer> AnswerWithoutSchedule(const std::vector<std::string>& args);

// `planora --list --json` (schedule_json.h): whether `args` ask for it. The
// running copy answers it even when its last load failed (the JSON says so),
// and so does the store when it cannot be read: exit status 0 either way.
bool IsJsonListing(const std::vector<std::string>& args);

// A time given on the command line: 24-hour HH:MM or HH:MM:SS, whatever the
// locale. Throws "'<text>' is not a valid time".
TimeOfDay CommandLineTime(std::string_view text);

CommandAnswer UsageAnswer(const UsageError& error);

// Runs a command's handler: a command line that does not parse answers 2
// with the usage, a refusal or a bad value 1 with its message.
template <typename Handler>
CommandAnswer Answered(Handler handler) {
  try {
    return handler();
  } catch (const UsageError& error) {
    return UsageAnswer(error);
  } catch (const std::exception& error) {
    return {1, ErrorBoxText(error.what()) + "\n"};
  }
}

}  // namespace planora
