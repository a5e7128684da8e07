#include "next_wake_file.h"

#include <errno.h>
#include <sys/stat.h>

#include "history_file.h"
#include "text_files.h"

namespace planora {

std::string NextWakeText(std::optional<long long> utcSeconds) {
  return utcSeconds ? std::to_string(*utcSeconds) + "\n" : std::string();
}

void NextWakeFile::Write(std::optional<long long> utcSeconds) noexcept {
  try {
    const std::string text = NextWakeText(utcSeconds);
    DiskTextFiles files;
    const std::string name = path_.string();
    if (files.Exists(name) && files.ReadAll(name) == text) return;
    std::filesystem::path prefix;
    for (const std::filesystem::path& part : path_.parent_path()) {
      prefix /= part;
      if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return;
    }
    files.WriteAll(name, text);
  } catch (...) {
    // A full disk or a folder without permission: no wake this time.
  }
}

std::filesystem::path DefaultNextWakePath() { return DefaultHistoryPath().parent_path() / "next-wake"; }

}  // namespace planora
