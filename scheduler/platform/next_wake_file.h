#pragma once
// The next wake time on Linux, where the administrator's wake helper reads
// it: an unprivileged program cannot set the computer's wake alarm, so
// planora writes when it wants the computer up, and a system timer or
// rtcwake run as root does the waking. One line with the seconds since
// 1970-01-01 00:00 UTC (what `rtcwake -t` takes), or an empty file when no
// armed recording is ahead.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace planora {

class NextWakeFile {
 public:
  explicit NextWakeFile(std::filesystem::path path) : path_(std::move(path)) {}

  // Writes `utcSeconds`, or empties the file, unless the file already says
  // so; whole or not at all (a temporary file renamed over it), the file
  // (mode 0600) and the folders on the way made for this user alone. A file
  // that cannot be written is skipped in silence: waking is a convenience,
  // the schedule goes on.
  void Write(std::optional<long long> utcSeconds) noexcept;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The file's text for a wake time: "1774812480\n", or "" for none.
std::string NextWakeText(std::optional<long long> utcSeconds);

// $XDG_STATE_HOME/planora/next-wake (~/.local/state/planora/ when that is
// unset), beside the history.
std::filesystem::path DefaultNextWakePath();

}  // namespace planora
