// The next-wake file: one line of seconds since the epoch, or empty, in a
// folder made for this user, rewritten only when it changes.
#include "next_wake_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "file_bytes.h"
#include "system_posix.h"
#include "temp_folder.h"

namespace planora {
namespace {

namespace fs = std::filesystem;

TEST(NextWakeFile, HoldsTheWakeTimeOrNothingAndIsOnlyRewrittenOnAChange) {
  test::TempFolder folder("planora-wake-");
  const fs::path path = fs::path(folder.path()) / "state" / "planora" / "next-wake";
  NextWakeFile file(path);

  file.Write(1'774'812'480);
  EXPECT_EQ(test::ReadBytes(path), "1774812480\n");
  EXPECT_EQ(test::Mode((fs::path(folder.path()) / "state").string()) & 0777, 0700u);

  const auto written = fs::last_write_time(path);
  fs::last_write_time(path, written - std::chrono::hours(1));
  file.Write(1'774'812'480);  // the same time: the file stays as it was
  EXPECT_EQ(fs::last_write_time(path), written - std::chrono::hours(1));

  file.Write(std::nullopt);
  EXPECT_EQ(test::ReadBytes(path), "");
  file.Write(1'774'900'000);
  EXPECT_EQ(test::ReadBytes(path), "1774900000\n");
}

// The user's alone whatever the umask (0 shows that the mode is set, not left
// to the mask), and so is a file that an older version left readable by
// others, at the next write, even one that changes nothing.
TEST(NextWakeFile, IsTheUsersAloneWhateverTheUmaskOrAnOlderFilesMode) {
  test::TempFolder folder("planora-wake-");
  const fs::path path = fs::path(folder.path()) / "planora" / "next-wake";
  NextWakeFile file(path);
  const mode_t old = ::umask(0);
  file.Write(1'774'812'480);
  const unsigned created = test::Mode(path.string());
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  file.Write(1'774'812'480);
  const unsigned unchanged = test::Mode(path.string());
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  file.Write(1'774'900'000);
  const unsigned rewritten = test::Mode(path.string());
  ::umask(old);
  EXPECT_EQ(created, 0600u);
  EXPECT_EQ(unchanged, 0600u);
  EXPECT_EQ(rewritten, 0600u);
  EXPECT_EQ(test::ReadBytes(path), "1774900000\n");
}

TEST(NextWakeFile, AFileThatCannotBeWrittenIsSkipped) {
  test::TempFolder folder("planora-wake-");
  const fs::path blocker = fs::path(folder.path()) / "file";
  test::WriteBytes(blocker, "not a folder");
  NextWakeFile file(blocker / "planora" / "next-wake");
  file.Write(1'774'812'480);  // no throw
  EXPECT_FALSE(fs::exists(blocker / "planora"));
}

TEST(NextWakeFile, LiesBesideTheHistory) {
  const char* before = std::getenv("XDG_STATE_HOME");
  const std::string saved = before != nullptr ? before : "";
  setenv("XDG_STATE_HOME", "/var/tmp/state", 1);
  EXPECT_EQ(DefaultNextWakePath(), fs::path("/var/tmp/state/planora/next-wake"));
  if (before != nullptr) {
    setenv("XDG_STATE_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_STATE_HOME");
  }
}

}  // namespace
}  // namespace planora
