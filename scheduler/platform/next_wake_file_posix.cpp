#include "next_wake_file.h"

#include <sys/stat.h>

#include "history_file.h"
#include "private_folders_posix.h"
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
    // The user's alone, as its folder is: a file that an older version left
    // readable by others is narrowed before anything is compared or written,
    // and its replacement keeps that mode; a new one is made so. A file that
    // cannot be narrowed (none yet, or another user's) is written all the same.
    if (::chmod(name.c_str(), 0600) != 0) {
    }
    if (files.Exists(name) && files.ReadAll(name) == text) return;
    if (!MakePrivateFolders(path_.parent_path().string())) return;
    files.WriteAll(name, text);
  } catch (...) {
    // A full disk or a folder without permission: no wake this time.
  }
}

std::filesystem::path DefaultNextWakePath() { return DefaultHistoryPath().parent_path() / "next-wake"; }

}  // namespace planora
