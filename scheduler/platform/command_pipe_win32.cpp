#include "command_pipe_win32.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "only_user_security_win32.h"
#include "system_message_win32.h"

namespace planora {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The server gives up on an untaken request a little before the client gives
// up on the answer, so that the client is never told "does not answer" about
// a command that is carried out after all.
constexpr milliseconds kServerPatience{4500};
// A request line is a few words; anything longer is no request.
constexpr std::size_t kLongestRequest = 64 * 1024;
constexpr DWORD kBufferBytes = 64 * 1024;

DWORD MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
  return static_cast<DWORD>(std::clamp<long long>(left, 0, 0x7FFFFFFF));
}

// How an overlapped operation on a pipe ended.
struct Io {
  bool finished = false;  // false: the deadline or the stop came first, and it was cancelled
  DWORD error = ERROR_SUCCESS;
  DWORD bytes = 0;
};

// What a call that starts an overlapped operation left: ERROR_IO_PENDING
// also when it finished at once (its event is set all the same).
DWORD Started(BOOL finishedAtOnce) { return finishedAtOnce ? ERROR_IO_PENDING : GetLastError(); }

// Waits for the overlapped operation whose start left `started` until it
// finishes, `deadline` passes or `stop` (if any) is set. A message read that
// fills the buffer ends with ERROR_MORE_DATA, at once or later.
Io Finish(HANDLE pipe, OVERLAPPED& overlapped, DWORD started, Clock::time_point deadline, HANDLE stop) {
  Io io;
  if (started != ERROR_IO_PENDING && started != ERROR_MORE_DATA) {
    io.finished = true;
    io.error = started;
    return io;
  }
  const HANDLE events[] = {overlapped.hEvent, stop};
  const DWORD count = stop != nullptr ? 2 : 1;
  if (WaitForMultipleObjects(count, events, FALSE, MillisecondsUntil(deadline)) != WAIT_OBJECT_0) {
    CancelIoEx(pipe, &overlapped);
    // A cancelled operation still has to end before its OVERLAPPED goes.
    GetOverlappedResult(pipe, &overlapped, &io.bytes, TRUE);
    return io;
  }
  io.finished = true;
  if (!GetOverlappedResult(pipe, &overlapped, &io.bytes, FALSE)) io.error = GetLastError();
  return io;
}

// An OVERLAPPED with an event of its own.
struct Overlapped {
  Overlapped() {
    value.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (value.hEvent == nullptr) throw std::runtime_error("Cannot create an event: " + SystemMessage(GetLastError()));
  }
  ~Overlapped() { CloseHandle(value.hEvent); }
  Overlapped(const Overlapped&) = delete;
  Overlapped& operator=(const Overlapped&) = delete;
  OVERLAPPED value{};
};

// Reads one whole message into `message`; false when the deadline or the
// stop came first, the peer went, or the message is longer than `longest`.
bool ReadMessage(HANDLE pipe, std::string& message, std::size_t longest, Clock::time_point deadline, HANDLE stop) {
  Overlapped overlapped;
  std::string buffer(kBufferBytes, '\0');
  for (;;) {
    const DWORD started = Started(ReadFile(pipe, buffer.data(), kBufferBytes, nullptr, &overlapped.value));
    const Io io = Finish(pipe, overlapped.value, started, deadline, stop);
    if (!io.finished || (io.error != ERROR_SUCCESS && io.error != ERROR_MORE_DATA)) return false;
    message.append(buffer.data(), io.bytes);
    if (message.size() > longest) return false;
    if (io.error == ERROR_SUCCESS) return true;
  }
}

bool WriteMessage(HANDLE pipe, const std::string& message, Clock::time_point deadline, HANDLE stop) {
  Overlapped overlapped;
  const DWORD started =
      Started(WriteFile(pipe, message.data(), static_cast<DWORD>(message.size()), nullptr, &overlapped.value));
  const Io io = Finish(pipe, overlapped.value, started, deadline, stop);
  return io.finished && io.error == ERROR_SUCCESS && io.bytes == message.size();
}

}  // namespace

std::string CommandPipeName(const std::string& sid) { return "\\\\.\\pipe\\planora-" + sid; }

CommandPipeServer::CommandPipeServer(const std::string& sid, std::function<void()> wake)
    : CommandPipeServer(sid, CommandPipeName(sid), std::move(wake)) {}

CommandPipeServer::CommandPipeServer(const std::string& sid, std::string name, std::function<void()> wake)
    : name_(std::move(name)), wake_(std::move(wake)) {
  OnlyUserSecurity only(sid);
  // One instance, kept for the copy's life: while it serves one client the
  // next is told the pipe is busy and waits, and the pipe never vanishes
  // while the copy runs.
  pipe_ = CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                           PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                           kBufferBytes, kBufferBytes, 0, only.attributes());
  if (pipe_ == INVALID_HANDLE_VALUE) {
    throw std::runtime_error("Cannot listen on " + name_ + ": " + SystemMessage(GetLastError()));
  }
  stop_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (stop_ == nullptr) {
    CloseHandle(pipe_);
    throw std::runtime_error("Cannot listen on " + name_ + ": " + SystemMessage(GetLastError()));
  }
  thread_ = std::thread(&CommandPipeServer::Serve, this);
}

CommandPipeServer::~CommandPipeServer() {
  StopListening();
  CloseHandle(stop_);
}

void CommandPipeServer::StopListening() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  SetEvent(stop_);
  if (thread_.joinable()) thread_.join();
  if (pipe_ != INVALID_HANDLE_VALUE) CloseHandle(pipe_);
  pipe_ = INVALID_HANDLE_VALUE;
}

void CommandPipeServer::Serve() {
  while (WaitForSingleObject(stop_, 0) == WAIT_TIMEOUT) {
    try {
      ServeConnection();
    } catch (const std::exception&) {
      // No event for this connection: the client is told nothing and gives
      // up at its deadline; the next one is served as usual.
      Sleep(100);
    }
  }
}

void CommandPipeServer::ServeConnection() {
  Overlapped overlapped;
  const DWORD started = Started(ConnectNamedPipe(pipe_, &overlapped.value));
  if (started != ERROR_PIPE_CONNECTED) {
    const Io io = Finish(pipe_, overlapped.value, started, Clock::time_point::max(), stop_);
    if (!io.finished) return;  // stopped
    if (io.error != ERROR_SUCCESS) {
      // A client that came and went before it was seen.
      DisconnectNamedPipe(pipe_);
      return;
    }
  }
  // Counted from the connection, as the client counts.
  const auto deadline = Clock::now() + kServerPatience;
  std::string line;
  if (ReadMessage(pipe_, line, kLongestRequest, deadline, stop_)) {
    if (const std::optional<std::string> answer = AnswerOf(std::move(line), deadline)) {
      if (WriteMessage(pipe_, *answer, Clock::now() + kAnswerPatience, stop_)) {
        // The client closes once it has the answer: disconnecting before
        // that would throw the answer away.
        std::string rest;
        ReadMessage(pipe_, rest, kLongestRequest, Clock::now() + kAnswerPatience, stop_);
      }
    }
  }
  DisconnectNamedPipe(pipe_);
}

std::optional<std::string> CommandPipeServer::AnswerOf(std::string line, Clock::time_point deadline) {
  {
    const std::lock_guard lock(mutex_);
    if (stopping_) return std::nullopt;
    request_ = std::move(line);
    answer_.clear();
    state_ = State::Waiting;
  }
  wake_();
  std::unique_lock lock(mutex_);
  changed_.wait_until(lock, deadline, [this] { return stopping_ || state_ != State::Waiting; });
  if (state_ == State::Taken) changed_.wait(lock, [this] { return stopping_ || state_ == State::Answered; });
  const bool answered = state_ == State::Answered;
  // Dropped when untaken: a later AnswerWaiting() finds nothing.
  state_ = State::None;
  if (!answered) return std::nullopt;
  return std::move(answer_);
}

void CommandPipeServer::AnswerWaiting(const std::function<std::string(const std::string& line)>& answer) {
  std::string line;
  {
    const std::lock_guard lock(mutex_);
    if (state_ != State::Waiting) return;
    state_ = State::Taken;
    line = request_;
  }
  std::string text;
  try {
    text = answer(line);
  } catch (...) {
    // An empty answer: the client reads it as no answer.
    {
      const std::lock_guard lock(mutex_);
      state_ = State::Answered;
    }
    changed_.notify_all();
    throw;
  }
  {
    const std::lock_guard lock(mutex_);
    answer_ = std::move(text);
    state_ = State::Answered;
  }
  changed_.notify_all();
}

namespace {

// Whether the pipe is this user's: one that another user made first, under
// the name that planora would take, is never told a command. The owner is
// read from the pipe object itself; a server's process id could be reused.
bool OurPipe(HANDLE pipe, const std::string& sid) { return OwnerOf(pipe) == sid; }

}  // namespace

std::optional<std::string> AskCommandPipe(const std::string& sid, const std::string& requestLine,
                                          Clock::time_point deadline) {
  return AskCommandPipe(sid, CommandPipeName(sid), requestLine, deadline);
}

std::optional<std::string> AskCommandPipe(const std::string& sid, const std::string& name,
                                          const std::string& requestLine, Clock::time_point deadline) {
  HANDLE pipe = INVALID_HANDLE_VALUE;
  for (;;) {
    // Identification only: a server that is not planora can learn who asks,
    // but never act as the caller.
    pipe = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE | READ_CONTROL, 0, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
    if (pipe != INVALID_HANDLE_VALUE) break;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return std::nullopt;
    if (error != ERROR_PIPE_BUSY) throw std::runtime_error("Cannot reach the running planora: " + SystemMessage(error));
    // Serving another client: its turn ends within the server's patience.
    if (Clock::now() >= deadline) throw std::runtime_error(std::string(kNotAnswering));
    WaitNamedPipeA(name.c_str(), std::clamp<DWORD>(MillisecondsUntil(deadline), 1, 100));
  }
  if (!OurPipe(pipe, sid)) {
    // Not a running copy of this user's: as if no copy listened.
    CloseHandle(pipe);
    return std::nullopt;
  }
  // From here the server counts its patience too, and gives up first.
  const auto answerDeadline = Clock::now() + kAnswerPatience;
  std::string answer;
  DWORD mode = PIPE_READMODE_MESSAGE;
  const bool asked = SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr) &&
                     WriteMessage(pipe, requestLine, answerDeadline, nullptr) &&
                     ReadMessage(pipe, answer, 64 * kLongestRequest, answerDeadline, nullptr);
  CloseHandle(pipe);
  // A server that closes without answering dropped the request.
  if (!asked) throw std::runtime_error(std::string(kNotAnswering));
  return answer;
}

}  // namespace planora
