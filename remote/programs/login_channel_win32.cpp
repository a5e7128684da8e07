#include "login_channel.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <stdexcept>

#include "command_pipe_win32.h"
#include "user_instance_win32.h"

namespace planora::remote {
namespace {

constexpr const char* kRequest = "login";

std::string LoginPipeName(const std::string& sid) { return "\\\\.\\pipe\\planora-remote-" + sid; }

}  // namespace

struct LoginChannel::Listening {
  std::function<std::string()> freshLine;
  // Set once the pipe is made; a request that comes before is dropped, and
  // its caller says that nobody answered.
  std::atomic<CommandPipeServer*> server{nullptr};
  std::unique_ptr<CommandPipeServer> pipe;
};

LoginChannel::LoginChannel(std::function<std::string()> freshLine) : listening_(std::make_unique<Listening>()) {
  listening_->freshLine = std::move(freshLine);
  const std::string sid = CurrentUserSid();
  Listening* listening = listening_.get();
  try {
    // Answered on the pipe's own thread, which waits for nothing else.
    listening_->pipe = std::make_unique<CommandPipeServer>(sid, LoginPipeName(sid), [listening] {
      if (CommandPipeServer* server = listening->server.load()) {
        server->AnswerWaiting([listening](const std::string& line) {
          return line == kRequest ? listening->freshLine() : std::string("unknown request");
        });
      }
    });
  } catch (const std::exception&) {
    // The pipe is made first instance only: another server of this user's
    // holds it (or another user made the name first, which --login's owner
    // check never takes for ours).
    throw std::runtime_error(kChannelTaken);
  }
  listening_->server.store(listening_->pipe.get());
}

LoginChannel::~LoginChannel() {
  listening_->server.store(nullptr);
  if (listening_->pipe) listening_->pipe->StopListening();
}

std::optional<std::string> AskFreshLoginLine() {
  const std::string sid = CurrentUserSid();
  std::optional<std::string> answer;
  try {
    answer =
        AskCommandPipe(sid, LoginPipeName(sid), kRequest, std::chrono::steady_clock::now() + std::chrono::seconds(5));
  } catch (const std::exception&) {
    throw std::runtime_error("planora-remote does not answer");
  }
  if (answer && !answer->starts_with("http://")) throw std::runtime_error("planora-remote does not answer");
  return answer;
}

}  // namespace planora::remote
