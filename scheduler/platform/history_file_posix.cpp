// The history file on POSIX systems: O_APPEND, so that every line lands
// whole at the end even with a second scheduler writing too.

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "history_file.h"
#include "private_folders_posix.h"
#include "xdg_folders_posix.h"

namespace planora {

namespace {

int OpenForAppend(const std::filesystem::path& path) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
  } while (fd == -1 && errno == EINTR);
  return fd;
}

// The file's size, or -1 where it cannot be told.
long long SizeOf(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 ? static_cast<long long>(status.st_size) : -1;
}

}  // namespace

void HistoryFile::Append(const std::string& line) noexcept {
  try {
    std::string record = line;
    record += kLineBreak;
    // Lines quote their texts cut short (QuotedText), so none comes near the
    // cap; one that would pass it alone is not written.
    if (record.size() > kMaxBytes) return;
    // Whatever fails shows when the file is opened.
    MakePrivateFolders(path_.parent_path().string());
    int fd = OpenForAppend(path_);
    if (fd == -1) return;
    const auto wouldPassCap = [&record](int file) {
      const long long size = SizeOf(file);
      return size > 0 && static_cast<std::uintmax_t>(size) + record.size() > kMaxBytes;
    };
    if (wouldPassCap(fd)) {
      ::close(fd);
      (void)std::rename(path_.c_str(), RotatedPath().c_str());
      fd = OpenForAppend(path_);
      if (fd == -1) return;
      // Where the move failed the file is still full: the line is skipped
      // rather than let the file grow past its cap.
      if (wouldPassCap(fd)) {
        ::close(fd);
        return;
      }
    }
    // One write for the line; only a write cut short by a signal or a full
    // disk leaves a rest, which follows as far as it goes.
    const char* data = record.data();
    std::size_t left = record.size();
    while (left > 0) {
      const ssize_t written = ::write(fd, data, left);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) break;
      data += written;
      left -= static_cast<std::size_t>(written);
    }
    ::close(fd);
  } catch (...) {
    // Out of memory for the line: the history skips it.
  }
}

std::filesystem::path DefaultHistoryPath() {
  return XdgBaseFolder("XDG_STATE_HOME", ".local/state") / "planora" / "history.log";
}

}  // namespace planora
