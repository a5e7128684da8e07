// The command line's pipe within one process: the server's answering thread
// stands in for the window's, and callers ask from threads of their own.

#include "command_pipe_win32.h"

#include <gtest/gtest.h>
#include <sddl.h>

#include <atomic>
#include <future>
#include <optional>
#include <semaphore>
#include <stdexcept>
#include <string>
#include <thread>

#include "user_instance_win32.h"

namespace planora {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// A server whose requests are answered, while `answering` is set, on a
// thread of its own that calls AnswerWaiting() whenever woken.
class AnsweringServer {
 public:
  explicit AnsweringServer(bool answering)
      : answering_(answering), server_(CurrentUserSid(), [this] { woken_.release(); }) {
    thread_ = std::thread([this] {
      for (;;) {
        woken_.acquire();
        if (ending_) return;
        if (!answering_) continue;
        server_.AnswerWaiting([this](const std::string& line) {
          ++answered_;
          return "answer to " + line;
        });
      }
    });
  }
  ~AnsweringServer() {
    ending_ = true;
    woken_.release();
    thread_.join();
  }

  CommandPipeServer& server() { return server_; }
  int answered() const { return answered_; }

 private:
  std::atomic<bool> answering_;
  std::atomic<bool> ending_{false};
  std::atomic<int> answered_{0};
  std::counting_semaphore<> woken_{0};
  CommandPipeServer server_;
  std::thread thread_;
};

std::optional<std::string> Ask(const std::string& line) {
  return AskCommandPipe(CurrentUserSid(), line, SteadyClock::now() + kAnswerPatience);
}

TEST(CommandPipe, WithNoServerThereIsNobodyToAsk) { EXPECT_EQ(Ask("command\t--list\n"), std::nullopt); }

TEST(CommandPipe, CallersAtTheSameTimeAreAnsweredInTurn) {
  AnsweringServer answering(true);
  auto first = std::async(std::launch::async, [] { return Ask("one"); });
  auto second = std::async(std::launch::async, [] { return Ask("two"); });
  EXPECT_EQ(first.get(), "answer to one");
  EXPECT_EQ(second.get(), "answer to two");
}

TEST(CommandPipe, ARequestNobodyTakesIsDroppedAndTheCallerToldSo) {
  AnsweringServer silent(false);
  try {
    Ask("command\t--set\t3\tname=late");
    ADD_FAILURE() << "answered";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "planora does not answer");
  }
  // Taken only now, it is gone: nothing is carried out behind the caller's back.
  bool ran = false;
  silent.server().AnswerWaiting([&ran](const std::string&) {
    ran = true;
    return std::string();
  });
  EXPECT_FALSE(ran);
}

// A pipe of the user's name that another user made first (here owned by
// SYSTEM and open to everyone) is never told a command: the caller finds no
// copy of its own there, and closes without a word.
TEST(CommandPipe, APipeOwnedByAnotherUserIsNeverToldTheCommand) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA("O:SYD:(A;;GA;;;WD)", SDDL_REVISION_1, &descriptor,
                                                                   nullptr));
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  HANDLE pipe = CreateNamedPipeA(CommandPipeName(CurrentUserSid()).c_str(), PIPE_ACCESS_DUPLEX,
                                 PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 4096, 4096, 0, &attributes);
  LocalFree(descriptor);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE) << GetLastError();
  auto heard = std::async(std::launch::async, [pipe] {
    // A caller that came and went before this call leaves ERROR_NO_DATA.
    if (!ConnectNamedPipe(pipe, nullptr)) {
      if (GetLastError() == ERROR_NO_DATA) return std::string();
      if (GetLastError() != ERROR_PIPE_CONNECTED) return std::string("(no caller)");
    }
    char buffer[256];
    DWORD bytes = 0;
    if (!ReadFile(pipe, buffer, sizeof buffer, &bytes, nullptr) && GetLastError() != ERROR_MORE_DATA)
      return std::string();
    return std::string(buffer, bytes);
  });
  EXPECT_EQ(Ask("command\t--set\t3\tarmed=yes\n"), std::nullopt);
  EXPECT_EQ(heard.get(), "");
  CloseHandle(pipe);
}

TEST(CommandPipe, AStoppedServerIsNoLongerThere) {
  AnsweringServer answering(true);
  answering.server().StopListening();
  EXPECT_EQ(Ask("command\t--list\n"), std::nullopt);
}

}  // namespace
}  // namespace planora
