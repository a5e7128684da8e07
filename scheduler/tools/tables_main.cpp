// planora-tables: the program's own tables for the scripts that prepare a
// working folder or a stored schedule, so that no script keeps a copy of them.
//
//   planora-tables channels
//       The built-in channel list (what the channel boxes offer before
//       canali.txt is read), one entry a line, each ending in CR LF.
//
//   planora-tables write-schedule DB [name=value ...]
//       Stores a whole schedule in the SQLite registry file DB, made when
//       absent (folder 0700, file 0600): every stored value as given, or else
//       at the value a fresh window holds (names "auto", the boxes' initial
//       channel and run-file texts, times in the C locale's format, disarmed).
//       A value is stored as its text, exactly as given.
//
// Exit status: 0 done, 1 the output or the store failed, 2 a wrong command
// line (unknown command, missing DB, a value name the schedule does not have).

#include <cstdio>
#include <exception>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ascii_text.h"
#include "broken_pipe_posix.h"
#include "locale_format.h"
#include "model_fields.h"
#include "registry_sqlite.h"
#include "schedule.h"
#include "store.h"
#include "time_format.h"

namespace planora {
namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;

constexpr const char* kUsageText =
    "usage: planora-tables channels\n"
    "       planora-tables write-schedule DB [name=value ...]\n";

int UsageError(const std::string& message) {
  std::fprintf(stderr, "planora-tables: %s\n%s", message.c_str(), kUsageText);
  return kUsage;
}

// Value names compare as the registry compares them: without regard to ASCII case.
bool SameName(std::string_view a, std::string_view b) { return EqualsIgnoringCase(a, b); }

int PrintChannels() {
  std::string text;
  for (std::string_view channel : kBuiltInChannels) {
    text.append(channel);
    text.append("\r\n");
  }
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    std::fputs("planora-tables: cannot write the channel list\n", stderr);
    return kFailed;
  }
  return 0;
}

int WriteSchedule(const std::string& db, const std::vector<std::string>& assignments) {
  const auto& rows = StoredRows();
  // Every argument is checked before the file is touched.
  std::map<std::size_t, std::string> given;  // row index -> text
  for (const std::string& assignment : assignments) {
    const std::size_t equals = assignment.find('=');
    if (equals == std::string::npos) return UsageError("'" + assignment + "' is not name=value");
    const std::string_view name = std::string_view(assignment).substr(0, equals);
    std::size_t index = 0;
    while (index < rows.size() && !SameName(rows[index].valueName, name)) ++index;
    if (index == rows.size()) return UsageError("the schedule has no value named '" + std::string(name) + "'");
    given[index] = assignment.substr(equals + 1);
  }

  // What a fresh window stores: the schedule model's initial values, times
  // written in the C locale's format.
  Schedule initial;
  ModelFields fresh(initial);
  const TimeFormat format = ReadLocaleTimeFormat("C");
  SqliteRegistry registry(db);
  for (std::size_t index = 0; index < rows.size(); ++index) {
    const auto found = given.find(index);
    registry.WriteStoredText(kStoreKey, rows[index].valueName,
                             found != given.end() ? found->second : StoredText(fresh, rows[index], format));
  }
  return 0;
}

int Run(const std::vector<std::string>& args) {
  if (args.empty()) return UsageError("no command");
  const std::string& command = args.front();
  if (command == "channels") {
    if (args.size() != 1) return UsageError("channels takes no arguments");
    return PrintChannels();
  }
  if (command == "write-schedule") {
    if (args.size() < 2 || args[1].empty()) return UsageError("write-schedule needs the registry file");
    return WriteSchedule(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
  }
  return UsageError("unknown command '" + command + "'");
}

}  // namespace
}  // namespace planora

int main(int argc, char** argv) {
  // A channel list into a pipe whose reader has gone fails with exit status 1.
  planora::IgnoreBrokenPipe();
  try {
    return planora::Run(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "planora-tables: %s\n", error.what());
    return planora::kFailed;
  }
}
