#pragma once
// Opens the user's one-time URL in the default browser without the URL on
// any command line, where every user may read it (/proc/<pid>/cmdline, a
// process list on Windows): the redirect page (redirect_page.h) goes into a
// new file that only the user can read, and the browser is given the file's
// path alone.
//
// The file: <folder>/remote-<16 hex digits>.html, made anew, never through
// a link that stands in its place. On Linux, mode 0600 in the private
// folder where planora keeps its socket ("$XDG_RUNTIME_DIR/planora", or
// without that variable "/tmp/planora-<uid>"; each mode 0700 and checked to
// be the user's own), opened by `xdg-open <file>`. On Windows, a protected
// DACL that grants the user's SID alone, in "%LOCALAPPDATA%\planora" beside
// the history, opened by the shell (ShellExecuteW's "open"). It goes once
// the browser has had time to read it, or at the latest when the object
// goes.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>

#include "random_source.h"

namespace planora::remote {

// How long the file stays for a browser that is slow to start.
inline constexpr std::chrono::seconds kRedirectFileLifetime{60};

// Hands the file to a browser without waiting for it; throws
// std::runtime_error with the reason when it cannot. Empty: the system's
// own way (xdg-open, the shell).
using BrowserOpener = std::function<void(const std::filesystem::path& file)>;

class BrowserRedirect {
 public:
  // Writes the file for `url` and has `open` open it. Throws "Cannot open
  // the browser: <reason>", leaving no file.
  BrowserRedirect(std::string_view url, RandomSource& random,
                  std::chrono::milliseconds lifetime = kRedirectFileLifetime, BrowserOpener open = {});
  // Removes the file, if it is still there.
  ~BrowserRedirect();
  BrowserRedirect(const BrowserRedirect&) = delete;
  BrowserRedirect& operator=(const BrowserRedirect&) = delete;

  const std::filesystem::path& File() const { return file_; }

 private:
  std::filesystem::path file_;
  std::mutex mutex_;
  std::condition_variable_any ended_;
  std::jthread remover_;
};

}  // namespace planora::remote
