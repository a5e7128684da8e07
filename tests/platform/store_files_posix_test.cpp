// The side files on disk: whole reads and writes by relative name.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "failure.h"
#include "file_bytes.h"
#include "memory_store.h"
#include "model_fields.h"
#include "store.h"
#include "system_posix.h"
#include "temp_folder.h"
#include "text_files.h"

namespace planora {
namespace {

using namespace test;

// While it lives, no file of this process may grow beyond `bytes`: a write
// past that fails with EFBIG, as on a full disk, and SIGXFSZ is ignored
// rather than ending the process. Both are restored at the end.
class FileSizeLimit {
 public:
  // Saves the old limit and signal action, then lowers the limit last: were SIGXFSZ not yet
  // ignored when the limit came into force, one long write would end the test process.
  explicit FileSizeLimit(rlim_t bytes) {
    if (::getrlimit(RLIMIT_FSIZE, &saved_) != 0) throw std::runtime_error("getrlimit failed");
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    if (::sigaction(SIGXFSZ, &ignore, &savedAction_) != 0) throw std::runtime_error("sigaction failed");
    // Only the soft limit is lowered. The hard one stays as saved, because an unprivileged process
    // may raise its soft limit again only up to the hard limit.
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit failed");
  }
  // A copy would restore the limit when it dies, while the other object still counts on it.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  // The limit goes back first and the signal action second, so the low limit is never in force
  // with the signal's default action.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::sigaction(SIGXFSZ, &savedAction_, nullptr);
  }

 private:
  rlimit saved_{};
  struct sigaction savedAction_ {};
};

// The tests hand `files` relative names and check the result through `folder / name`; the two meet
// only because the folder is the working directory during the test.
class SideFiles : public testing::Test {
 protected:
  WorkingFolder folder;
  DiskTextFiles files;
};

TEST_F(SideFiles, WritesWholeAndTruncates) {
  std::string big(200'000, 'x');
  // A zero byte halfway shows that the length counts, not the end of a C string.
  big[100'000] = '\0';
  files.WriteAll("memo.txt", big);
  // Read once by the plain helper and once by ReadAll, so that a fault shared by WriteAll and
  // ReadAll cannot cancel itself out.
  EXPECT_EQ(ReadBytes(folder / "memo.txt"), big);
  EXPECT_EQ(files.ReadAll("memo.txt"), big);

  files.WriteAll("memo.txt", "short");
  EXPECT_EQ(ReadBytes(folder / "memo.txt"), "short");
  // Writing nothing empties the file but does not delete it.
  files.WriteAll("memo.txt", "");
  EXPECT_EQ(ReadBytes(folder / "memo.txt"), "");
  EXPECT_TRUE(files.Exists("memo.txt"));
}

// The notes are the user's, in a working folder that others may read: a new
// file is made 0600 whatever the umask (0 shows that the mode is set, not
// left to the mask).
TEST_F(SideFiles, NewFilesAreTheUsersAloneWhateverTheUmask) {
  for (const mode_t mask : {0000, 0022, 0027, 0077}) {
    const std::string name = "memo-" + std::to_string(mask) + ".txt";
    const mode_t old = ::umask(mask);
    files.WriteAll(name, "x");
    ::umask(old);
    EXPECT_EQ(Mode(folder / name), 0600u) << std::oct << mask;
  }
}

TEST_F(SideFiles, FailuresNameTheFile) {
  ASSERT_EQ(::mkdir((folder / "memo.txt").c_str(), 0700), 0);  // a folder stops root too
  EXPECT_FALSE(files.Exists("memo.txt"));
  EXPECT_FALSE(files.Exists("canali.txt"));
  EXPECT_EQ(FailureOf([&] { files.WriteAll("memo.txt", "x"); }), "Cannot create file memo.txt");
  // POSIX lets a folder be opened for reading and fails only the read itself; the caller gets the
  // message of a failed open all the same.
  EXPECT_EQ(FailureOf([&] { files.ReadAll("memo.txt"); }), "Cannot open file memo.txt");
  EXPECT_EQ(FailureOf([&] { files.ReadAll("canali.txt"); }), "Cannot open file canali.txt");
  // The message repeats the name as it was passed, folders included, and missing parent folders
  // are not made.
  EXPECT_EQ(FailureOf([&] { files.WriteAll("no/such/folder.txt", ""); }), "Cannot create file no/such/folder.txt");
}

// A FIFO would hold a plain open until a writer came, and a link to
// /dev/zero would read without end: only regular files are read, at once,
// and never more than one byte past what the caller asks for.
TEST_F(SideFiles, SpecialFilesAreRefusedAtOnceAndLongFilesReadOnlyInPart) {
  ASSERT_EQ(::mkfifo((folder / "memo.txt").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", (folder / "canali.txt").c_str()), 0);
  // Exists says yes to a FIFO, though no to a folder, so a yes does not promise that ReadAll will
  // succeed.
  EXPECT_TRUE(files.Exists("memo.txt"));
  EXPECT_EQ(FailureOf([&] { files.ReadAll("memo.txt"); }), "Cannot open file memo.txt: not a regular file");
  // The link is followed and the device behind it refused for its type, although the limit of 10
  // would have bounded the read.
  EXPECT_EQ(FailureOf([&] { files.ReadAll("canali.txt", 10); }), "Cannot open file canali.txt: not a regular file");

  WriteBytes(folder / "long.txt", std::string(100'000, 'l'));
  // The one extra byte tells the caller that a file is too long: with a limit of 99,999 it gets
  // 100,000 bytes, more than it asked for, while a limit of 100,000 gives the same size and means
  // that the file fits.
  EXPECT_EQ(files.ReadAll("long.txt", 99'999).size(), 100'000u);
  EXPECT_EQ(files.ReadAll("long.txt", 100'000).size(), 100'000u);
  EXPECT_EQ(files.ReadAll("long.txt", 10), std::string(11, 'l'));
}

// The loads that read side files keep to their limits: the notes box's
// capacity, and 1 MiB of channel list.
TEST_F(SideFiles, NotesAndChannelListsPastTheirLimitsAreRefused) {
  // Exactly at the capacity the list still loads, as one entry because it holds no line break; one
  // byte more is refused.
  WriteBytes(folder / "canali.txt", std::string(kChannelListCapacity, 'c'));
  EXPECT_EQ(ReadChannelList(files).size(), 1u);
  WriteBytes(folder / "canali.txt", std::string(kChannelListCapacity + 1, 'c'));
  EXPECT_EQ(FailureOf([&] { ReadChannelList(files); }), "Cannot open file canali.txt: larger than 1 MiB");
  EXPECT_EQ(FailureOf([&] { ReadChannelListBytes(files); }), "Cannot open file canali.txt: larger than 1 MiB");

  Schedule schedule;
  ModelFields fields(schedule);
  MemoryRegistry registry;
  // Zero bytes count towards the capacity like others. No registry value is written here, so the
  // message also shows that the notes are refused before a missing value can stop the load.
  WriteBytes(folder / "memo.txt", std::string(kNotesCapacity + 1, '\0'));
  EXPECT_EQ(FailureOf([&] { LoadSchedule(fields, registry, files, TimeFormat{}); }), "Text exceeds memo capacity");
}

TEST_F(SideFiles, WriteFailingMidwayKeepsTheOldNotesAndLeavesNoTemporary) {
  WriteBytes(folder / "memo.txt", "old notes\r\n");
  ASSERT_EQ(::chmod((folder / "memo.txt").c_str(), 0640), 0);
  const std::string notes(64 * 1024, 'n');  // more than the limit lets through
  // The limit holds for all files of the process, a redirected test log included, so the messages
  // are kept here and checked only after the limit is gone.
  std::string replacing;
  std::string creating;
  {
    FileSizeLimit limit(1000);
    replacing = FailureOf([&] { files.WriteAll("memo.txt", notes); });
    creating = FailureOf([&] { files.WriteAll("canali.txt", notes); });
  }
  EXPECT_EQ(replacing, "Cannot create file memo.txt");
  EXPECT_EQ(creating, "Cannot create file canali.txt");
  EXPECT_EQ(ReadBytes(folder / "memo.txt"), "old notes\r\n");
  EXPECT_EQ(Mode(folder / "memo.txt"), 0640u);
  // A temporary file left by either failed write would show up in this listing.
  EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"memo.txt"});  // no half-written canali.txt either

  files.WriteAll("memo.txt", notes);  // the same write without the limit
  EXPECT_EQ(ReadBytes(folder / "memo.txt"), notes);
  EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"memo.txt"});
}

// Bytes that the file already holds leave it as it is; others replace it.
TEST_F(SideFiles, AFileThatHoldsTheBytesAlreadyStays) {
  // A file moved into place brings its own inode, so an unchanged number means that the first file
  // is still there.
  const auto inode = [&] {
    struct stat info {};
    // EXPECT, because a failing ASSERT returns without a value, which a lambda with a result does
    // not allow.
    EXPECT_EQ(::stat((folder / "memo.txt").c_str(), &info), 0);
    return info.st_ino;
  };
  files.WriteAll("memo.txt", "notes\r\n");
  const ino_t first = inode();
  files.WriteAll("memo.txt", "notes\r\n");
  EXPECT_EQ(inode(), first);
  // Each text goes over the one before it, so the sizes run 7, 8, 6, 7, 0. In the first step the
  // old bytes begin the new ones, in the second the new begin the old: a comparison of the common
  // length alone would miss both.
  for (const char* other : {"notes\r\n.", "notes\r", "NOTES\r\n", ""}) {
    files.WriteAll("memo.txt", other);
    EXPECT_EQ(ReadBytes(folder / "memo.txt"), other);
  }
  EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"memo.txt"});
}

TEST_F(SideFiles, ReplacingKeepsTheFilesModeAndCreatingMakesItTheUsers) {
  WriteBytes(folder / "memo.txt", "old");
  ASSERT_EQ(::chmod((folder / "memo.txt").c_str(), 0604), 0);
  const mode_t old = ::umask(0);
  files.WriteAll("memo.txt", "new");
  files.WriteAll("open.txt", "x");
  ::umask(077);
  files.WriteAll("private.txt", "x");
  ::umask(old);
  EXPECT_EQ(ReadBytes(folder / "memo.txt"), "new");
  EXPECT_EQ(Mode(folder / "memo.txt"), 0604u);
  EXPECT_EQ(Mode(folder / "open.txt"), 0600u);
  EXPECT_EQ(Mode(folder / "private.txt"), 0600u);
}

TEST_F(SideFiles, ReplacingKeepsTheFilesOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  WriteBytes(folder / "memo.txt", "old");
  // A file newly made by root belongs to root, so a replacement has to be given the old file's
  // user and group.
  ASSERT_EQ(::chown((folder / "memo.txt").c_str(), kNobody, kNobody), 0);
  files.WriteAll("memo.txt", "new");
  struct stat info {};
  ASSERT_EQ(::stat((folder / "memo.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kNobody);
  EXPECT_EQ(info.st_gid, static_cast<gid_t>(kNobody));
  EXPECT_EQ(ReadBytes(folder / "memo.txt"), "new");
}

TEST_F(SideFiles, ReadOnlyNotesRefuseAndStayAsTheyWere) {
  WriteBytes(folder / "memo.txt", "first");
  // Moving a file over another needs write permission on the folder only, so the refusal has to
  // come from looking at the old file's own permissions.
  ASSERT_EQ(::chmod((folder / "memo.txt").c_str(), 0444), 0);
  ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);  // the folder itself is writable
  const std::string message = RunUnprivileged([&] {
    // Shows that the user may create files here; if not, the message would name probe.txt instead
    // of memo.txt.
    files.WriteAll("probe.txt", "x");
    files.WriteAll("memo.txt", "second");
  });
  EXPECT_EQ(message, "Cannot create file memo.txt");
  EXPECT_EQ(ReadBytes(folder / "memo.txt"), "first");
  EXPECT_EQ(Mode(folder / "memo.txt"), 0444u);
  EXPECT_EQ(Entries(folder.path()), (std::vector<std::string>{"memo.txt", "probe.txt"}));
}

TEST_F(SideFiles, FolderThatCannotBeWrittenTakesNoNewFile) {
  WriteBytes(folder / "memo.txt", "first");
  WriteBytes(folder / "locked.txt", "locked");
  ASSERT_EQ(::chmod((folder / "memo.txt").c_str(), 0666), 0);  // the file itself is writable
  ASSERT_EQ(::chmod((folder / "locked.txt").c_str(), 0444), 0);
  ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
  // Three separate runs, because the first failure ends a step and would hide the others.
  const std::string creating = RunUnprivileged([&] { files.WriteAll("canali.txt", "x"); });
  const std::string locked = RunUnprivileged([&] { files.WriteAll("locked.txt", "second"); });
  const std::string inPlace = RunUnprivileged([&] { files.WriteAll("memo.txt", "second"); });
  // An unprivileged user cannot remove the entries of a folder without write permission, so it is
  // given back for the clean-up.
  ASSERT_EQ(::chmod(folder.path().c_str(), 0700), 0);
  EXPECT_EQ(creating, "Cannot create file canali.txt");
  EXPECT_EQ(locked, "Cannot create file locked.txt");
  EXPECT_EQ(ReadBytes(folder / "locked.txt"), "locked");
  // A writable file in it is still written, in its place.
  EXPECT_EQ(inPlace, "(no failure)");
  EXPECT_EQ(ReadBytes(folder / "memo.txt"), "second");
  EXPECT_EQ(Entries(folder.path()), (std::vector<std::string>{"locked.txt", "memo.txt"}));
}

TEST_F(SideFiles, SymbolicLinkStaysAndItsFileIsReplaced) {
  ASSERT_EQ(::mkdir((folder / "notes").c_str(), 0700), 0);
  WriteBytes(folder / "notes/real.txt", "old");
  ASSERT_EQ(::chmod((folder / "notes/real.txt").c_str(), 0620), 0);
  // A plain move onto memo.txt would replace the link itself, so the write has to go to the file
  // at the end of the links: chain.txt leads to memo.txt and that to notes/real.txt. The target of
  // dangling.txt does not exist yet, but its folder does.
  ASSERT_EQ(::symlink("notes/real.txt", (folder / "memo.txt").c_str()), 0);
  ASSERT_EQ(::symlink("memo.txt", (folder / "chain.txt").c_str()), 0);
  ASSERT_EQ(::symlink("notes/later.txt", (folder / "dangling.txt").c_str()), 0);

  files.WriteAll("memo.txt", "new");
  files.WriteAll("chain.txt", "newer");
  files.WriteAll("dangling.txt", "made");
  for (const char* link : {"memo.txt", "chain.txt", "dangling.txt"}) {
    // lstat looks at the link itself, where stat would follow it.
    struct stat info {};
    ASSERT_EQ(::lstat((folder / link).c_str(), &info), 0) << link;
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << link;
  }
  EXPECT_EQ(ReadBytes(folder / "notes/real.txt"), "newer");
  EXPECT_EQ(Mode(folder / "notes/real.txt"), 0620u);
  EXPECT_EQ(ReadBytes(folder / "notes/later.txt"), "made");
  EXPECT_EQ(files.ReadAll("memo.txt"), "newer");
  // Both folders are listed, since a temporary file could be left beside the link or beside its
  // target.
  EXPECT_EQ(Entries(folder.path()), (std::vector<std::string>{"chain.txt", "dangling.txt", "memo.txt", "notes"}));
  EXPECT_EQ(Entries(folder / "notes"), (std::vector<std::string>{"later.txt", "real.txt"}));

  // A link to a folder, or links that go round, refuse like a folder does.
  ASSERT_EQ(::symlink("notes", (folder / "folder.txt").c_str()), 0);
  ASSERT_EQ(::symlink("loop.txt", (folder / "loop.txt").c_str()), 0);
  EXPECT_EQ(FailureOf([&] { files.WriteAll("folder.txt", "x"); }), "Cannot create file folder.txt");
  EXPECT_EQ(FailureOf([&] { files.WriteAll("loop.txt", "x"); }), "Cannot create file loop.txt");
  EXPECT_EQ(Entries(folder / "notes"), (std::vector<std::string>{"later.txt", "real.txt"}));
}

TEST_F(SideFiles, UnreadableNotesStopTheLoadBeforeAnyValue) {
  WriteBytes(folder / "memo.txt", "secret");
  // Mode 0200 denies reading to the owner too, so the test also holds when it is not run as root.
  ASSERT_EQ(::chmod((folder / "memo.txt").c_str(), 0200), 0);
  ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
  const std::string message = RunUnprivileged([&] {
    // Throws at the first value asked for, so a load that turned to the registry before the notes
    // would fail with "read ..." instead.
    struct NoRegistry : Registry {
      std::string ReadStoredText(std::string_view, std::string_view name, std::string_view) override {
        throw std::runtime_error("read " + std::string(name));
      }
      void WriteStoredText(std::string_view, std::string_view, std::string_view) override {}
    } registry;
    Schedule schedule;
    ModelFields fields(schedule);
    LoadSchedule(fields, registry, files, TimeFormat{});
  });
  EXPECT_EQ(message, "Cannot open file memo.txt");
}

}  // namespace
}  // namespace planora
