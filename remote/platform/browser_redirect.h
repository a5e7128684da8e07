#pragma once
// Opens the user's one-time URL in the default browser on Linux without the
// URL on any command line, where every user may read it
// (/proc/<pid>/cmdline): the redirect page (redirect_page.h) goes into a
// file that only the user can read, and `xdg-open <file>` opens the file.
//
// The file: <folder>/remote-<16 hex digits>.html, mode 0600, made anew
// (O_EXCL, O_NOFOLLOW) in the private folder where planora keeps its socket
// ("$XDG_RUNTIME_DIR/planora", or without that variable "/tmp/planora-<uid>";
// each mode 0700 and checked to be the user's own). It goes once the
// browser has had time to read it, or at the latest when the object goes.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <thread>

#include "random_source.h"

namespace planora::remote {

// How long the file stays for a browser that is slow to start.
inline constexpr std::chrono::seconds kRedirectFileLifetime{60};

class BrowserRedirect {
 public:
  // Writes the file for `url` and starts xdg-open on it, without waiting
  // for it. Throws "Cannot open the browser: <reason>", leaving no file.
  BrowserRedirect(std::string_view url, RandomSource& random,
                  std::chrono::milliseconds lifetime = kRedirectFileLifetime);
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
