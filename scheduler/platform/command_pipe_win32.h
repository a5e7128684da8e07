#pragma once
// The command line's channel to the running planora.exe: a named pipe that
// only the same user reaches, on this machine only.
//
//   \\.\pipe\planora-<SID>   one instance, made by the running copy with a
//                            DACL for the user's SID alone (the default one
//                            lets everyone read) and PIPE_REJECT_REMOTE_CLIENTS,
//                            so that a remote session of the same user reaches
//                            the desktop copy and nothing reaches it from the
//                            network; its owner is the user's SID, which
//                            the client checks before it says anything
//
// One request per connection: the client writes its request line as one
// message, the server answers with one message, and the client closes. The
// pipe carries messages, so that the client knows where the answer ends
// without the server closing first (a server that closed first would throw
// away an answer not read yet).
//
// The server reads on a thread of its own and hands each request to the
// thread that owns what answers it (the window's): `wake` tells that thread
// to call AnswerWaiting(). Counting from the connection, the reading thread
// waits for the answer a little less than the client does; a request still
// untaken then is dropped (never
// answered later, so a command that its caller was told went unanswered is
// never carried out behind its back), and the connection closes unanswered.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "command_channel_texts.h"

namespace planora {

// The pipe's name for the user with this SID.
std::string CommandPipeName(const std::string& sid);

class CommandPipeServer {
 public:
  // Makes the pipe and starts listening; `wake` runs on the server's thread
  // whenever a request waits. Throws "Cannot listen on <pipe name>: <reason>".
  CommandPipeServer(const std::string& sid, std::function<void()> wake);
  // The same at the pipe `name`, of another program of this user's that
  // answers requests as planora does (planora-remote's).
  CommandPipeServer(const std::string& sid, std::string name, std::function<void()> wake);
  ~CommandPipeServer();  // StopListening()
  CommandPipeServer(const CommandPipeServer&) = delete;
  CommandPipeServer& operator=(const CommandPipeServer&) = delete;

  // On the answering thread: answers the request that waits, if any, with
  // `answer`'s text for its line.
  void AnswerWaiting(const std::function<std::string(const std::string& line)>& answer);
  // No more requests: the pipe goes, and a request being answered is dropped.
  // Waits for the server's thread; never call it from within `wake`.
  void StopListening();

 private:
  void Serve();
  // One connection: reads its request, has it answered and writes the answer.
  void ServeConnection();
  std::optional<std::string> AnswerOf(std::string line, std::chrono::steady_clock::time_point deadline);

  std::string name_;
  std::function<void()> wake_;
  HANDLE pipe_ = INVALID_HANDLE_VALUE;
  HANDLE stop_ = nullptr;  // a manual-reset event: StopListening() was called
  std::thread thread_;

  // The request handed to the answering thread, and its answer.
  enum class State { None, Waiting, Taken, Answered };
  std::mutex mutex_;
  std::condition_variable changed_;
  State state_ = State::None;
  std::string request_;
  std::string answer_;
  bool stopping_ = false;
};

// Sends `requestLine` to the running copy and returns its answer's text;
// none when no copy listens, or when the pipe of that name is owned by
// another user (made before planora's, it is no copy of this user's). The
// pipe is opened for identification only, so that its server cannot act as
// the caller. Throws "planora does not answer" when the pipe
// is still busy with other callers at `deadline`, or when no answer has come
// within kAnswerPatience of getting through (the server, counting from the
// same moment, drops an untaken request before that), and "Cannot reach the
// running planora: <reason>" when the pipe is there but refuses this process.
std::optional<std::string> AskCommandPipe(const std::string& sid, const std::string& requestLine,
                                          std::chrono::steady_clock::time_point deadline);
// The same at the pipe `name` (a CommandPipeServer's of that name), owned by
// the user with `sid` or taken for none.
std::optional<std::string> AskCommandPipe(const std::string& sid, const std::string& name,
                                          const std::string& requestLine,
                                          std::chrono::steady_clock::time_point deadline);

}  // namespace planora
