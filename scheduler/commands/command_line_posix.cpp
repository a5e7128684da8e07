#include "command_line_posix.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include "command_arguments.h"
#include "history_file.h"
#include "instance_claim_posix.h"
#include "instance_places_posix.h"
#include "locale_format.h"
#include "registry_sqlite.h"
#include "store_answer.h"
#include "system_clock.h"

namespace planora {

namespace {

bool IsSet(const std::vector<std::string>& args) { return !args.empty() && args.front() == "--set"; }

}  // namespace

UserStorePlacesFound UserStorePlaces() {
  const std::string store = DefaultRegistryPath();
  UserStorePlacesFound found{InstancePlacesFor(store, {}), {}};
  try {
    found.places = InstancePlacesFor(store, UsableSocketFolder(std::getenv("XDG_RUNTIME_DIR"), ::geteuid(), store));
  } catch (const std::exception& error) {
    found.noSocket = error.what();
  }
  return found;
}

std::vector<std::string> UserOtherSockets() {
  const std::string store = DefaultRegistryPath();
  std::vector<std::string> sockets;
  for (const std::string& folder : OtherSocketFolders(std::getenv("XDG_RUNTIME_DIR"), ::geteuid(), store)) {
    sockets.push_back(InstancePlacesFor(store, folder).socket);
  }
  return sockets;
}

CommandLineAnswer AnswerCommandLine(const std::vector<std::string>& args, const CommandLineOptions& options) {
  if (std::optional<CommandAnswer> answer = AnswerWithoutSchedule(args)) return {*answer, false};
  UserStorePlacesFound found;
  std::vector<std::string> otherSockets;
  try {
    found = UserStorePlaces();
    otherSockets = UserOtherSockets();
  } catch (const std::exception& error) {
    return {{1, std::string(error.what()) + "\n"}, false};
  }
  const auto deadline = std::chrono::steady_clock::now() + kAnswerPatience;
  std::string request = CommandRequestLine(args);
  request.pop_back();  // AskRunningCopy ends the line itself
  CommandReach reach;
  try {
    reach = ReachRunningCopy(found.places, request, deadline, otherSockets);
  } catch (const std::exception& error) {
    return {{1, std::string(error.what()) + "\n"}, false};
  }
  if (reach.held) {
    // No copy runs: the store is ours from its load to its save, and goes
    // with `reach` as this answer is made.
    if (IsSet(args) && !options.setsWithoutCopy) return {{1, std::string(kNotRunningNoSet) + "\n"}, false};
    SqliteRegistry registry(DefaultRegistryPath());
    SystemClock clock;
    HistoryFile history(DefaultHistoryPath());
    return {AnswerFromStore(registry, ReadLocaleTimeFormat(), clock, args, &history), false};
  }
  if (!reach.answer) {
    // Held, and nobody to ask: say why, rather than write under the copy that runs.
    if (!found.noSocket.empty() && otherSockets.empty()) {
      return {{1, std::string(kNotAnswering) + ": " + found.noSocket + "\n"}, false};
    }
    return {{1, std::string(kNotAnswering) + "\n"}, false};
  }
  if (*reach.answer == "refused") return {{1, "The running copy refuses this user\n"}, false};
  return {CommandAnswerOfText(*reach.answer + "\n"), true};
}

int RunCommandLine(const std::vector<std::string>& args) {
  const CommandAnswer answer = AnswerCommandLine(args).answer;
  std::FILE* out = answer.exitCode == 0 ? stdout : stderr;
  // Both checked: a text longer than the stream's buffer is written (and
  // lost, on a full disk) within fwrite, before the final flush.
  const bool written = std::fwrite(answer.text.data(), 1, answer.text.size(), out) == answer.text.size();
  return std::fflush(out) == 0 && written ? answer.exitCode : 1;
}

}  // namespace planora
