// The command line's pipe within one process: the server's answering thread
// stands in for the window's, and callers ask from threads of their own.

#include "command_pipe_win32.h"

#include <gtest/gtest.h>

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
  return AskCommandPipe(CurrentUserSid(), line, SteadyClock::now() + kCommandPatience);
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

// A pipe of the user's name served by a process of another user (one that
// made it before planora did) is never told a command. Here the server is
// this process under a pipe named for another SID, which the caller asks.
TEST(CommandPipe, APipeServedByAnotherUserIsNeverToldTheCommand) {
  const std::string otherSid = "S-1-5-21-1-2-3-1001";
  ASSERT_NE(otherSid, CurrentUserSid());
  std::atomic<bool> woken{false};
  CommandPipeServer server(otherSid, [&] { woken = true; });
  try {
    AskCommandPipe(otherSid, "command\t--set\t3\tarmed=yes\n", SteadyClock::now() + kCommandPatience);
    ADD_FAILURE() << "the command went to another user's pipe";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()).rfind("Cannot reach the running planora: ", 0), 0U) << error.what();
  }
  EXPECT_FALSE(woken);
}

TEST(CommandPipe, AStoppedServerIsNoLongerThere) {
  AnsweringServer answering(true);
  answering.server().StopListening();
  EXPECT_EQ(Ask("command\t--list\n"), std::nullopt);
}

}  // namespace
}  // namespace planora
