// The history file's POSIX side: folders and file for the user alone, a
// folder that the user may not write, and where the file lies by default.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "history_file.h"
#include "system_posix.h"
#include "temp_folder.h"

namespace planora {
namespace {

using test::Entries;
using test::FileExists;
using test::Mode;
using test::RunUnprivileged;

namespace fs = std::filesystem;

TEST(HistoryFile, NewFoldersAndFileAreTheUsersAlone) {
  test::TempFolder folder("planora-history-");
  const fs::path root = folder.path();
  HistoryFile history(root / "state" / "planora" / "history.log");
  const mode_t previous = ::umask(0);  // nothing taken away: the modes are the file's own
  history.Append("line");
  ::umask(previous);
  EXPECT_EQ(Mode((root / "state").string()), 0700u);
  EXPECT_EQ(Mode((root / "state" / "planora").string()), 0700u);
  EXPECT_EQ(Mode(history.path().string()), 0600u);
}

TEST(HistoryFile, AFolderTheUserMayNotWriteIsSkipped) {
  test::TempFolder folder("planora-history-");
  const fs::path root = folder.path();
  ASSERT_EQ(::chmod(root.c_str(), 0555), 0);
  const std::string message = RunUnprivileged([&] {
    HistoryFile(root / "history.log").Append("skipped");
    HistoryFile(root / "planora" / "history.log").Append("skipped");
  });
  ASSERT_EQ(::chmod(root.c_str(), 0700), 0);
  EXPECT_EQ(message, "(no failure)");
  EXPECT_EQ(Entries(root), std::vector<std::string>{});
}

class SavedVariable {
 public:
  explicit SavedVariable(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) value_ = value;
  }
  SavedVariable(const SavedVariable&) = delete;
  SavedVariable& operator=(const SavedVariable&) = delete;
  ~SavedVariable() {
    if (value_) {
      ::setenv(name_, value_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> value_;
};

TEST(DefaultHistoryPath, FollowsXdgStateHomeElseTheHomeFolder) {
  SavedVariable savedState("XDG_STATE_HOME");
  SavedVariable savedHome("HOME");
  ::setenv("HOME", "/home/rai", 1);
  const struct {
    const char* xdg;  // nullptr: unset
    const char* path;
  } cases[] = {
      {"/var/state", "/var/state/planora/history.log"},
      {nullptr, "/home/rai/.local/state/planora/history.log"},
      {"", "/home/rai/.local/state/planora/history.log"},
      {"relative/state", "/home/rai/.local/state/planora/history.log"},  // only an absolute path counts
  };
  for (const auto& c : cases) {
    if (c.xdg != nullptr) {
      ::setenv("XDG_STATE_HOME", c.xdg, 1);
    } else {
      ::unsetenv("XDG_STATE_HOME");
    }
    EXPECT_EQ(DefaultHistoryPath(), fs::path(c.path)) << (c.xdg != nullptr ? c.xdg : "(unset)");
  }
}

}  // namespace
}  // namespace planora
