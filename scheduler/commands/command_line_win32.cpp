#include "command_line.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>
#include <string>

#include "code_page_text_win32.h"
#include "command_arguments.h"
#include "command_pipe_win32.h"
#include "history_file.h"
#include "locale_format.h"
#include "registry_win32.h"
#include "store_answer.h"
#include "system_clock.h"
#include "user_instance_win32.h"

namespace planora {

namespace {

using std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

// How long each turn waits for the lock of a copy that is starting (and
// makes its pipe) or ending (and lets go of the lock after its last save).
constexpr milliseconds kLockTurn{50};

// The bytes as they are: a table redirected into a file is the answer's text.
// Whether all of them were written: a full disk or a closed pipe loses the
// answer, and a script must not take it for read. With no handle at all
// there is nobody to tell, and nothing is lost.
bool Write(DWORD which, const std::string& text) {
  HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return true;
  std::size_t done = 0;
  while (done < text.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1 << 20));
    DWORD written = 0;
    if (!WriteFile(handle, text.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

// The answer's exit status, or 1 when its text could not be written.
int Carry(const CommandAnswer& answer) {
  if (!Write(answer.exitCode == 0 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE, answer.text)) return 1;
  return answer.exitCode;
}

std::string Line(std::string text) {
  if (text.empty() || text.back() != '\n') text += '\n';
  return text;
}

}  // namespace

// --list and --set: the running copy answers; with none running, this
// process answers from the store while it holds the lock, so that a planora
// started meanwhile waits for the save.
CommandLineAnswer AnswerCommandLine(const std::vector<std::string>& args, const CommandLineOptions& options) {
  if (const std::optional<CommandAnswer> answer = AnswerWithoutSchedule(args)) return {*answer, false};
  try {
    const std::string sid = CurrentUserSid();
    const std::string request = CommandRequestLine(args);
    const auto deadline = SteadyClock::now() + kAnswerPatience;
    UserInstanceLock lock;
    for (;;) {
      if (const std::optional<std::string> answer = AskCommandPipe(sid, request, deadline)) {
        return {CommandAnswerOfText(*answer), true};
      }
      if (lock.TryOwnForCommand(kLockTurn)) {
        const bool isSet = !args.empty() && args.front() == "--set";
        if (isSet && !options.setsWithoutCopy) return {{1, Line(std::string(kNotRunningNoSet))}, false};
        WindowsRegistry registry;
        SystemClock clock;
        HistoryFile history(DefaultHistoryPath());
        return {AnswerFromStore(registry, ReadLocaleTimeFormat(), clock, args, &history, AnsiTextToUtf8), false};
      }
      if (SteadyClock::now() >= deadline) return {{1, Line(std::string(kNotAnswering))}, false};
    }
  } catch (const std::exception& error) {
    return {{1, Line(error.what())}, false};
  }
}

int RunCommandLine(const std::vector<std::string>& args) { return Carry(AnswerCommandLine(args).answer); }

}  // namespace planora
