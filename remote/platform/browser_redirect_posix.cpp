#include "browser_redirect.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "fresh_spawn_posix.h"
#include "instance_places_posix.h"
#include "redirect_page.h"

namespace planora::remote {

namespace {

std::runtime_error Failure(const std::string& reason) {
  return std::runtime_error("Cannot open the browser: " + reason);
}

// Writes `page` to a new file in `folder`, for the user alone; its path.
std::filesystem::path WritePage(const std::string& folder, const std::string& page, RandomSource& random) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string path = folder + "/" + RedirectFileName(random);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd == -1 && errno == EEXIST) continue;
    if (fd == -1) throw Failure(path + ": " + std::strerror(errno));
    // The mode exactly, whatever the umask took away.
    bool written = ::fchmod(fd, 0600) == 0;
    std::size_t done = 0;
    while (written && done < page.size()) {
      const ssize_t wrote = ::write(fd, page.data() + done, page.size() - done);
      if (wrote < 0 && errno == EINTR) continue;
      written = wrote > 0;
      if (written) done += static_cast<std::size_t>(wrote);
    }
    const int error = errno;
    written = ::close(fd) == 0 && written;
    if (!written) {
      ::unlink(path.c_str());
      throw Failure(path + ": " + std::strerror(error));
    }
    return path;
  }
  throw Failure("no free file name in " + folder);
}

// Starts "xdg-open <file>" from the search path, without a shell. It starts
// afresh (no blocked signal, each at its default, none of our files but
// standard error), with standard input and output on /dev/null, so that
// nothing that the browser prints joins the user's line on ours.
void Open(const std::filesystem::path& file) {
  // xdg-open may wait for as long as a browser that it started runs: it is
  // reaped on a thread of its own.
  const int error =
      SpawnFresh("xdg-open", {"xdg-open", file.string()}, {.searchPath = true, .quietInputAndOutput = true});
  if (error != 0) throw std::runtime_error("xdg-open: " + std::string(std::strerror(error)));
}

// Runs `run` with every signal blocked on this thread, so that a thread
// that it starts takes none of the signals meant for the program.
template <typename Run>
void WithSignalsBlocked(Run run) {
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  try {
    run();
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    throw;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

BrowserRedirect::BrowserRedirect(std::string_view url, RandomSource& random, std::chrono::milliseconds lifetime,
                                 BrowserOpener open) {
  std::string folder;
  try {
    folder = InstanceSocketFolder(std::getenv("XDG_RUNTIME_DIR"), ::geteuid());
  } catch (const std::runtime_error& error) {
    throw Failure(error.what());
  }
  file_ = WritePage(folder, RedirectPage(url), random);
  try {
    WithSignalsBlocked([&] {
      try {
        if (open) {
          open(file_);
        } else {
          Open(file_);
        }
      } catch (const std::runtime_error& error) {
        throw Failure(error.what());
      }
      remover_ = std::jthread([this, lifetime](std::stop_token stop) {
        std::unique_lock lock(mutex_);
        ended_.wait_for(lock, stop, lifetime, [] { return false; });  // until the time is up, or the end
        std::error_code ignored;
        std::filesystem::remove(file_, ignored);
      });
    });
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove(file_, ignored);
    throw;
  }
}

BrowserRedirect::~BrowserRedirect() {
  remover_.request_stop();
  if (remover_.joinable()) remover_.join();
  std::error_code ignored;
  std::filesystem::remove(file_, ignored);
}

}  // namespace planora::remote
