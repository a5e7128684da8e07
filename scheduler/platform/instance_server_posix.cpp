#include "instance_server_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace planora {

namespace {

// How long a permitted peer may take to send its request line.
constexpr int kRequestPatienceMs = 1000;
// A command line's request carries its arguments: names and file names of a
// few slots, far below this.
constexpr std::size_t kLongestRequest = std::size_t{64} << 10;

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // the peer went: nobody to tell
    done += static_cast<std::size_t>(written);
  }
}

// The request line without its line break; empty when none comes in time.
std::string ReadRequest(int fd) {
  std::string request;
  while (request.size() < kLongestRequest) {
    pollfd watch{fd, POLLIN, 0};
    const int ready = ::poll(&watch, 1, kRequestPatienceMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return {};
    char byte = 0;
    const ssize_t count = ::recv(fd, &byte, 1, 0);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return {};
    if (byte == '\n') return request;
    request += byte;
  }
  return {};
}

}  // namespace

bool InstanceServer::SameUser(uid_t peer) { return peer == ::geteuid(); }

namespace {

// The lock's descriptor, held; -1 when another process holds it.
int TryLock(const InstancePlaces& places) {
  // Close-on-exec: a viewer that planora starts must not keep the lock.
  const int lock = ::open(places.lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock < 0) throw std::runtime_error("Cannot open the lock file " + places.lock);
  while (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(lock);
    if (error == EWOULDBLOCK) return -1;
    throw std::runtime_error("Cannot open the lock file " + places.lock);
  }
  return lock;
}

}  // namespace

std::unique_ptr<InstanceServer> InstanceServer::TryHold(const InstancePlaces& places) {
  const int lock = TryLock(places);
  if (lock < 0) return nullptr;
  return std::unique_ptr<InstanceServer>(new InstanceServer(lock, places, std::string(), SameUser));
}

std::unique_ptr<InstanceServer> InstanceServer::TryStart(const InstancePlaces& places, std::string workingFolder,
                                                         PeerCheck peerCheck) {
  const int lock = TryLock(places);
  if (lock < 0) return nullptr;
  std::unique_ptr<InstanceServer> server(
      new InstanceServer(lock, places, std::move(workingFolder), std::move(peerCheck)));

  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (places.socket.size() >= sizeof address.sun_path) throw std::runtime_error("Cannot listen on " + places.socket);
  std::memcpy(address.sun_path, places.socket.c_str(), places.socket.size() + 1);
  server->listening_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (server->listening_ < 0) throw std::runtime_error("Cannot listen on " + places.socket);
  // Whoever holds the lock owns the socket's name: what lies there now was
  // left by a copy that was killed.
  ::unlink(places.socket.c_str());
  if (::bind(server->listening_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(server->listening_, 16) != 0) {
    ::close(server->listening_);
    server->listening_ = -1;
    throw std::runtime_error("Cannot listen on " + places.socket);
  }
  return server;
}

InstanceServer::InstanceServer(int lock, InstancePlaces places, std::string workingFolder, PeerCheck peerCheck)
    : lock_(lock),
      places_(std::move(places)),
      workingFolder_(std::move(workingFolder)),
      peerCheck_(std::move(peerCheck)) {}

InstanceServer::~InstanceServer() {
  StopListening();
  ::close(lock_);  // gives the lock up
}

void InstanceServer::StopListening() {
  if (listening_ < 0) return;
  // Still under the lock: no later copy can have put its socket there yet.
  ::unlink(places_.socket.c_str());
  ::close(listening_);
  listening_ = -1;
}

void InstanceServer::AnswerWaiting(const std::function<void()>& show, const OtherRequest& other) {
  while (listening_ >= 0) {
    const int connection = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // none waiting (EAGAIN), or nothing more to take now
    }
    Answer(connection, show, other);
    ::close(connection);
  }
}

void InstanceServer::Answer(int connection, const std::function<void()>& show, const OtherRequest& other) {
  // Read first in any case: a connection closed with its request unread
  // would reach the peer as a reset instead of the answer.
  const std::string request = ReadRequest(connection);
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || !peerCheck_(peer.uid)) {
    WriteAll(connection, "refused\n");
    return;
  }
  if (request == "show") {
    show();
    WriteAll(connection, "ok " + workingFolder_ + "\n");
    return;
  }
  std::optional<std::string> answer;
  if (other) answer = other(request);
  WriteAll(connection, answer.value_or("unknown request\n"));
}

}  // namespace planora
