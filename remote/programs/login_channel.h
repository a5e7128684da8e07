#pragma once
// The local channel on which `planora-remote --login` asks the running
// server for a fresh one-time line, a channel that only the user can open:
//
//   Linux    remote.socket in the private folder of planora's own command
//            socket (instance_places_posix.h), held under remote.lock there;
//            a peer of another user is refused. From an ssh session it is
//            found as planora's is, in the desktop session's folder too.
//   Windows  \\.\pipe\planora-remote-<SID>, made and owner-checked as
//            planora's command pipe is (command_pipe_win32.h).
//
// One request, "login", answered with the line and closed. One server per
// user listens; a second one serves on without the channel.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace planora::remote {

class LoginChannel {
 public:
  // Listens; `freshLine` runs on the channel's own thread for each request
  // of the user and gives the line (without its line break). Throws with
  // why the channel cannot be had (another planora-remote holds it, say).
  explicit LoginChannel(std::function<std::string()> freshLine);
  ~LoginChannel();  // stops listening, and waits for the channel's thread
  LoginChannel(const LoginChannel&) = delete;
  LoginChannel& operator=(const LoginChannel&) = delete;

  struct Listening;

 private:
  std::unique_ptr<Listening> listening_;
};

// The running server's fresh line; none when no planora-remote listens for
// this user. Throws "planora-remote does not answer" when one is there but
// gives no line.
std::optional<std::string> AskFreshLoginLine();

// The message when another planora-remote of this user holds the channel.
inline constexpr const char* kChannelTaken = "another planora-remote answers --login for this user";

}  // namespace planora::remote
