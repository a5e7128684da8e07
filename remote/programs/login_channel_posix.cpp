/*
 * Serves login lines over a local socket, and asks for them. The constructor claims the lock and
 * the socket, then starts a thread that sleeps in poll on two descriptors, the server's socket and
 * an eventfd; the destructor writes to the eventfd to wake and end that thread. AskFreshLoginLine
 * tries this session's folder first, then the others, and takes the first reply that is a URL.
 */
#include "login_channel.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <thread>
#include <vector>

#include "instance_claim_posix.h"
#include "instance_places_posix.h"
#include "instance_server_posix.h"
#include "registry_sqlite.h"

namespace planora::remote {
namespace {

constexpr const char* kRequest = "login";
constexpr const char* kNoAnswer = "planora-remote does not answer";
constexpr auto kPatience = std::chrono::seconds(5);

std::string LockIn(const std::string& folder) { return folder + "/remote.lock"; }
std::string SocketIn(const std::string& folder) { return folder + "/remote.socket"; }

}  // namespace

struct LoginChannel::Listening {
  std::unique_ptr<InstanceServer> server;
  int stop = -1;  // an eventfd, readable once the channel ends
  std::thread thread;
};

LoginChannel::LoginChannel(std::function<std::string()> freshLine) : listening_(std::make_unique<Listening>()) {
  // Where planora's own socket goes, so that --login finds it wherever a
  // planora command line finds planora.
  const std::string folder = UsableSocketFolder(std::getenv("XDG_RUNTIME_DIR"), ::geteuid(), DefaultRegistryPath());
  listening_->server = InstanceServer::TryStart({LockIn(folder), SocketIn(folder)}, std::string());
  if (!listening_->server) throw std::runtime_error(kChannelTaken);
  listening_->stop = ::eventfd(0, EFD_CLOEXEC);
  // A throw in this constructor skips the destructor, but listening_ is already built, so its own
  // destruction releases the server.
  if (listening_->stop < 0) throw std::runtime_error("Cannot listen on " + SocketIn(folder));
  // A thread of its own that sleeps until a caller comes: no timer runs
  // while nobody asks.
  listening_->thread = std::thread([listening = listening_.get(), freshLine = std::move(freshLine)] {
    std::vector<pollfd> watched = {{listening->server->ReadySocket(), POLLIN, 0}, {listening->stop, POLLIN, 0}};
    // No time limit (-1). A signal makes poll fail with EINTR, which must not end the channel.
    while (::poll(watched.data(), watched.size(), -1) >= 0 || errno == EINTR) {
      // Looked at before the socket, so that a waiting request does not put off the end.
      if (watched[1].revents != 0) return;
      if (watched[0].revents == 0) continue;
      // An exception that left the thread's function would terminate the whole program.
      try {
        listening->server->AnswerWaiting([] {},
                                         [&](const std::string& request) -> std::optional<std::string> {
                                           if (request != kRequest) return std::nullopt;
                                           return freshLine() + "\n";
                                         });
      } catch (const std::exception&) {
        // This caller hears nothing and says so; the next is served.
      }
    }
  });
}

LoginChannel::~LoginChannel() {
  if (listening_->thread.joinable()) {
    // An eventfd takes its count as eight bytes. The count stays until it is read, so a thread
    // busy with an answer still finds the descriptor readable at its next poll.
    const std::uint64_t one = 1;
    if (::write(listening_->stop, &one, sizeof one) == sizeof one)
      listening_->thread.join();
    else
      listening_->thread.detach();
  }
  if (listening_->stop >= 0) ::close(listening_->stop);
}

std::optional<std::string> AskFreshLoginLine() {
  const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
  const std::string store = DefaultRegistryPath();
  std::vector<std::string> folders;
  try {
    folders.push_back(UsableSocketFolder(runtimeDir, ::geteuid(), store));
  } catch (const std::exception&) {
    // None of this session's: another session's may still answer.
  }
  for (const std::string& other : OtherSocketFolders(runtimeDir, ::geteuid(), store)) folders.push_back(other);
  // One deadline for all folders together: when the first takes 4 seconds, the rest have 1 left.
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  bool someoneThere = false;
  for (const std::string& folder : folders) {
    const std::optional<std::string> answer = AskRunningCopy(SocketIn(folder), kRequest, deadline);
    if (answer && answer->starts_with("http://")) return answer;
    // A reply that is no URL does not end the search: after "refused" from the first folder, a URL
    // from the second is still returned.
    someoneThere = someoneThere || answer.has_value();  // "refused", say
  }
  if (someoneThere) throw std::runtime_error(kNoAnswer);
  return std::nullopt;
}

}  // namespace planora::remote
