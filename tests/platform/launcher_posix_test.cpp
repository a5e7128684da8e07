// Launches real programs: small /bin/sh scripts that write down their
// arguments and working directory. Fake "wine" and "xdg-open" scripts on a
// PATH of the test's own stand for the real ones.

#include "launcher.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "file_bytes.h"
#include "temp_folder.h"

namespace planora {
namespace {

using test::ReadBytesIfAny;
using test::WriteBytes;

namespace fs = std::filesystem;

// How long a started script may take to write its record. Only a limit for a
// stuck test: nothing is measured against it.
constexpr std::chrono::seconds kPatience{60};

// Tests compare what WaitForRecord returns with a whole Record, so a wait that timed out (nullopt)
// is unequal to any expected value and fails the check by itself.
struct Record {
  std::string folder;                  // the working directory it ran in
  std::vector<std::string> arguments;  // argv[1] onwards

  friend bool operator==(const Record&, const Record&) = default;
};

// GoogleTest prints a failed comparison through this. The brackets make blanks and empty arguments
// visible: {"20", ""} prints as " [20] []".
std::ostream& operator<<(std::ostream& out, const Record& record) {
  out << "in " << record.folder << ":";
  for (const std::string& argument : record.arguments) out << " [" << argument << "]";
  return out;
}

// The processes whose parent is this one, each as "pid state".
std::vector<std::string> ChildrenOfThisProcess() {
  std::vector<std::string> children;
  const std::string self = std::to_string(getpid());
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    // /proc also holds entries that are no process, and a process can end during the walk. Text
    // without a ")" is skipped below.
    const std::string stat = ReadBytesIfAny(entry.path() / "stat");
    const std::size_t nameEnd = stat.rfind(')');  // the name may hold blanks and parentheses
    if (nameEnd == std::string::npos) continue;
    // What follows the name starts with the state and then the parent's id. With "412 (sh) Z 400
    // ..." and this process being 400, the result gets "412 Z".
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string state;
    std::string parent;
    fields >> state >> parent;
    if (parent == self) children.push_back(entry.path().filename().string() + " " + state);
  }
  return children;
}

class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scripts report `pwd -P`, which has symbolic links resolved. Without canonical(), a
    // temporary folder reached through a link would make work() differ from every recorded folder.
    root_ = fs::canonical(folder_.path());
    fs::create_directories(work());
    fs::create_directories(bin());
    cwd_.emplace(work().string());
    // The text is copied before setenv, which may invalidate the pointer getenv gave. An unset
    // PATH leaves the optional empty, so that TearDown can tell it from a PATH that is set but
    // empty.
    if (const char* path = std::getenv("PATH")) previousPath_ = path;
    // With bin() alone on PATH, a wine or xdg-open installed on the machine is not found through
    // it, so a test decides by its own files whether they exist. The scripts get by with shell
    // built-ins for the same reason.
    setenv("PATH", bin().c_str(), 1);
  }

  void TearDown() override {
    if (previousPath_) {
      setenv("PATH", previousPath_->c_str(), 1);
    } else {
      unsetenv("PATH");
    }
  }

  fs::path work() const { return root_ / "work"; }  // the scheduler's working directory
  fs::path bin() const { return root_ / "bin"; }    // the only folder on PATH

  // A script that writes its working directory and arguments, one a line, to
  // the record `name`, then marks the record done.
  void WriteRecorder(const fs::path& path, const std::string& name) {
    // The path goes into the script between single quotes, so it may hold blanks but no single
    // quote.
    const std::string record = (root_ / name).string();
    // The record is complete before the ".done" file appears, because the shell runs the second
    // command after the first has ended. A reader that waits for the marker therefore never sees
    // half a record.
    WriteScript(path, "{ pwd -P; for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done; } > '" + record +
                          "'\n: > '" + record + ".done'\n");
  }

  static void WriteScript(const fs::path& path, const std::string& body) {
    WriteBytes(path, "#!/bin/sh\n" + body);
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  }

  // Waits until the record `name` is done and reads it.
  std::optional<Record> WaitForRecord(const std::string& name) {
    const fs::path record = root_ / name;
    // The steady clock keeps the limit right even if the system time is changed meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!fs::exists(record.string() + ".done")) {
      if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One line is one argument: "/w\n20\ns\n" gives folder "/w" and {"20", "s"}. An empty argument
    // is an empty line and is kept as "", while an argument holding a line break would come back
    // as two.
    std::istringstream lines(ReadBytesIfAny(record));
    Record result;
    std::getline(lines, result.folder);
    for (std::string line; std::getline(lines, line);) result.arguments.push_back(line);
    return result;
  }

  // Looks for the record itself and not for its ".done" marker. The shell creates the record as
  // soon as it opens the redirection, so a script that has merely begun already counts as having
  // run.
  bool RecordExists(const std::string& name) const { return fs::exists(root_ / name); }

  fs::path root_;

 private:
  test::TempFolder folder_{"planora-launch-"};
  // Filled in SetUp, since work() has to exist first. Being declared after folder_, it is
  // destroyed before it.
  std::optional<test::WorkingDirectory> cwd_;
  std::optional<std::string> previousPath_;
};

TEST_F(LauncherTest, StartsARelativeProgramWithItsArgumentsInTheWorkingDirectory) {
  WriteRecorder(root_ / "viewer", "viewer");
  // The quotes group text in the middle of an argument and are then dropped: /CH:"RAI 1" arrives
  // as the single argument /CH:RAI 1.
  ASSERT_TRUE(Launch("../viewer", R"(/Minimize /CH:"RAI 1" /StartRecord:"film__12-08-2004 21:30:00.mpg")").started);
  EXPECT_EQ(WaitForRecord("viewer"),
            (Record{work(), {"/Minimize", "/CH:RAI 1", "/StartRecord:film__12-08-2004 21:30:00.mpg"}}));
}

TEST_F(LauncherTest, BareNameIsLookedUpInTheWorkingDirectoryThenOnPath) {
  WriteRecorder(bin() / "spegni", "on-path");
  ASSERT_TRUE(Launch("spegni", "20 s").started);
  EXPECT_EQ(WaitForRecord("on-path"), (Record{work(), {"20", "s"}}));

  // The program on PATH stays in place, so this launch has two candidates. The separate record
  // name shows which one ran, and it keeps the finished "on-path" record from satisfying the wait.
  WriteRecorder(work() / "spegni", "here");
  ASSERT_TRUE(Launch("spegni", "20 s").started);
  EXPECT_EQ(WaitForRecord("here"), (Record{work(), {"20", "s"}}));
}

// A bare name without an ending, as a schedule written for Windows names its
// programs: each case puts files in the working folder ("work/") and the
// folder on PATH ("bin/"), launches `file` with "20 s" and says which
// stand-in ran with which arguments. "{bin}" stands for the PATH folder.
struct BareNameCase {
  const char* name;
  std::vector<std::string> files;  // a Linux program has no ending; "/" at the end makes a folder
  const char* file;
  const char* record;  // "wine", or the Linux program's own folder and name
  std::vector<std::string> arguments;
  // The expected LaunchResult::ran: the name with the ending that was added, or empty if the file
  // was found under the name as given. It lacks the "./" that wine gets for a file in the working
  // folder.
  std::string ran;
};

// GoogleTest uses this to show the parameter of a failed case by its name, where it would
// otherwise dump the struct's bytes.
void PrintTo(const BareNameCase& c, std::ostream* out) { *out << c.name; }

// Together the cases fix the search order: the plain name, then .com, .exe, .bat and .cmd, all in
// the working folder before PATH is tried. So work/spegni.bat wins over bin/spegni.exe, though
// .exe comes before .bat within one folder.
const BareNameCase kBareNameCases[] = {
    {"the name itself", {"work/spegni"}, "spegni", "work-spegni", {"20", "s"}, ""},
    {"only .exe", {"work/spegni.exe"}, "spegni", "wine", {"./spegni.exe", "20", "s"}, "spegni.exe"},
    {"only .bat", {"work/runpva.bat"}, "runpva", "wine", {"./runpva.bat", "20", "s"}, "runpva.bat"},
    {"the name itself before .exe", {"work/spegni.exe", "work/spegni"}, "spegni", "work-spegni", {"20", "s"}, ""},
    {".exe before .bat",
     {"work/spegni.bat", "work/spegni.exe"},
     "spegni",
     "wine",
     {"./spegni.exe", "20", "s"},
     "spegni.exe"},
    {".bat before .cmd",
     {"work/spegni.cmd", "work/spegni.bat"},
     "spegni",
     "wine",
     {"./spegni.bat", "20", "s"},
     "spegni.bat"},
    {".com before all",
     {"work/spegni.cmd", "work/spegni.bat", "work/spegni.exe", "work/spegni.com"},
     "spegni",
     "wine",
     {"./spegni.com", "20", "s"},
     "spegni.com"},
    {"only .exe, on PATH", {"bin/spegni.exe"}, "spegni", "wine", {"{bin}/spegni.exe", "20", "s"}, "{bin}/spegni.exe"},
    {"the working folder's .bat before an .exe on PATH",
     {"bin/spegni.exe", "work/spegni.bat"},
     "spegni",
     "wine",
     {"./spegni.bat", "20", "s"},
     "spegni.bat"},
    {"the working folder's .exe before a Linux program on PATH",
     {"bin/spegni", "work/spegni.exe"},
     "spegni",
     "wine",
     {"./spegni.exe", "20", "s"},
     "spegni.exe"},
    {"a Linux program on PATH, nothing here",
     {"bin/spegni", "bin/spegni.exe"},
     "spegni",
     "bin-spegni",
     {"20", "s"},
     ""},
    {"a folder with an ending is no program",
     {"work/spegni.exe/", "bin/spegni.bat"},
     "spegni",
     "wine",
     {"{bin}/spegni.bat", "20", "s"},
     "{bin}/spegni.bat"},
};

class BareNameTest : public LauncherTest, public ::testing::WithParamInterface<BareNameCase> {
 protected:
  std::string WithBin(std::string text) const {
    const std::string mark = "{bin}";
    // The folder is known only at run time, so the table holds a mark for it. It is replaced only
    // at the start of the text: "{bin}/spegni.exe" becomes the full path, while "20" and an empty
    // text stay as they are.
    if (text.compare(0, mark.size(), mark) == 0) text.replace(0, mark.size(), bin().string());
    return text;
  }
};

TEST_P(BareNameTest, FindsTheProgramAsTheWindowsShellWould) {
  const BareNameCase& c = GetParam();
  WriteRecorder(bin() / "wine", "wine");
  for (const std::string& file : c.files) {
    if (file.back() == '/') {
      fs::create_directories(root_ / file);
    } else if (fs::path(file).has_extension()) {
      WriteBytes(root_ / file, "MZ");
    } else {
      std::string record = file;
      // "work/spegni" gets the record "work-spegni". With the slash kept, the record's path would
      // be that of the script itself, which would then overwrite its own file.
      record[record.find('/')] = '-';
      WriteRecorder(root_ / file, record);
    }
  }
  const LaunchResult result = Launch(c.file, "20 s");
  ASSERT_TRUE(result.started) << result.failure;
  EXPECT_EQ(result.ran, WithBin(c.ran));
  std::vector<std::string> arguments;
  for (const std::string& argument : c.arguments) arguments.push_back(WithBin(argument));
  EXPECT_EQ(WaitForRecord(c.record), (Record{work(), arguments}));
}

INSTANTIATE_TEST_SUITE_P(Table, BareNameTest, ::testing::ValuesIn(kBareNameCases),
                         [](const ::testing::TestParamInfo<BareNameCase>& info) {
                           // Test names may not hold blanks or dots, which the cases' own names
                           // do, so the index is used.
                           return "Case" + std::to_string(info.index);
                         });

TEST_F(LauncherTest, NameWithAPathOrAnEndingIsTakenAsItIs) {
  WriteRecorder(bin() / "wine", "wine");
  fs::create_directories(work() / "dir");
  // Each of these is what adding .exe to one of the names below would find. With wine present, a
  // wrong search would succeed and leave a record. "v1.2" counts as having an ending, ".2".
  for (const char* program : {"spegni.exe", "dir/x.exe", "spegni.sh.exe", "v1.2.exe"}) {
    WriteBytes(work() / program, "MZ");
  }
  for (const char* file : {"./spegni", "dir/x", "spegni.sh", "v1.2"}) {
    const LaunchResult result = Launch(file, "20 s");
    EXPECT_FALSE(result.started) << file;
    EXPECT_EQ(result.failure, std::strerror(ENOENT)) << file;
    EXPECT_EQ(result.ran, "") << file;
  }
  EXPECT_FALSE(RecordExists("wine"));
}

TEST_F(LauncherTest, FoundNameThatFailsSaysWhatItTried) {
  WriteBytes(work() / "spegni.exe", "MZ");  // no wine on PATH
  const LaunchResult result = Launch("spegni", "20 s");
  EXPECT_FALSE(result.started);
  EXPECT_EQ(result.failure, "wine is not installed");
  // The file that was found is reported although nothing started. When the search finds nothing,
  // `ran` stays empty, as in the test before.
  EXPECT_EQ(result.ran, "spegni.exe");
}

TEST_F(LauncherTest, RunFileTextIsOneFileName) {
  WriteRecorder(bin() / "spegni", "spegni");
  WriteRecorder(work() / "spegni 10 s", "whole-name");
  ASSERT_TRUE(Launch("spegni 10 s", "").started);
  EXPECT_EQ(WaitForRecord("whole-name"), (Record{work(), {}}));

  // Now "spegni" on PATH is the one candidate left, so splitting the text at its first blank would
  // start it and fail the check.
  fs::remove(work() / "spegni 10 s");
  EXPECT_FALSE(Launch("spegni 10 s", "").started);  // never "spegni" with "10 s"
}

TEST_F(LauncherTest, WindowsProgramRunsUnderWine) {
  WriteRecorder(bin() / "wine", "wine");
  WriteBytes(root_ / "Vidmora.exe", "MZ");
  ASSERT_TRUE(Launch("../Vidmora.exe", R"(/StopRecord /Exit)").started);
  // A name that already has a folder reaches wine unchanged. Bare names get "./" in front, as the
  // next test shows.
  EXPECT_EQ(WaitForRecord("wine"), (Record{work(), {"../Vidmora.exe", "/StopRecord", "/Exit"}}));
}

TEST_F(LauncherTest, WindowsEndingsAreKnownInAnyCase) {
  const char* const files[] = {"a.EXE", "b.com", "c.Bat", "d.cmd"};
  WriteRecorder(bin() / "wine", "wine");
  for (const char* file : files) {
    SCOPED_TRACE(file);
    // The marker of the round before has to go, or WaitForRecord would return at once with the old
    // record. In the first round there is nothing to remove, which fs::remove does not treat as an
    // error.
    fs::remove(root_ / "wine.done");
    WriteBytes(work() / file, "MZ");
    ASSERT_TRUE(Launch(file, "x").started);
    EXPECT_EQ(WaitForRecord("wine"), (Record{work(), {std::string("./") + file, "x"}}));
  }
}

TEST_F(LauncherTest, DocumentOpensWithTheDesktopOpener) {
  WriteRecorder(bin() / "xdg-open", "opener");
  WriteBytes(work() / "canali.txt", "RAI1\n");
  ASSERT_TRUE(Launch("canali.txt", "ignored parameters").started);
  EXPECT_EQ(WaitForRecord("opener"), (Record{work(), {"./canali.txt"}}));
}

TEST_F(LauncherTest, ExecutableDocumentOpensWithTheDesktopOpener) {
  // vfat, NTFS and CIFS mounts mark every file executable.
  struct Document {
    const char* name;
    const char* text;
  };
  // Neither text starts with "#!", so the execute permission alone must not make these files
  // programs. The empty file is the extreme case, with no content to judge by.
  const Document documents[] = {{"canali.txt", "RAI1\nLa 7\n"}, {"memo.txt", ""}};
  WriteRecorder(bin() / "xdg-open", "opener");
  for (const Document& document : documents) {
    SCOPED_TRACE(document.name);
    fs::remove(root_ / "opener.done");
    WriteBytes(work() / document.name, document.text);
    fs::permissions(work() / document.name, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                fs::perms::others_read | fs::perms::others_exec);
    ASSERT_TRUE(Launch(document.name, "ignored parameters").started);
    EXPECT_EQ(WaitForRecord("opener"), (Record{work(), {std::string("./") + document.name}}));
  }
}

TEST_F(LauncherTest, WindowsProgramWithoutWineFails) {
  // The opener would drop /StopRecord /Exit, and might start the viewer.
  WriteRecorder(bin() / "xdg-open", "opener");
  WriteBytes(root_ / "Vidmora.exe", "MZ");
  EXPECT_FALSE(Launch("../Vidmora.exe", "/StopRecord /Exit").started);
  fs::permissions(root_ / "Vidmora.exe", fs::perms::owner_all);  // executable, as on a vfat mount
  // The second launch differs by the execute permission alone: even then the file may neither be
  // run directly nor be handed to the opener.
  EXPECT_FALSE(Launch("../Vidmora.exe", "/StopRecord /Exit").started);
  EXPECT_FALSE(RecordExists("opener"));
}

TEST_F(LauncherTest, WhatCannotBeStartedFails) {
  WriteRecorder(bin() / "spegni", "spegni");
  WriteBytes(work() / "broken", "no program at all\n");
  fs::permissions(work() / "broken", fs::perms::owner_all);
  WriteBytes(work() / "canali.txt", "RAI1\n");  // no xdg-open on PATH
  // Folders carry execute permission too, so a PATH lookup that checked nothing else would take
  // this one for a program.
  fs::create_directories(bin() / "folder");

  // "spegni" does exist on PATH, so "spegni 10 s" and "spegni " fail only as long as the name is
  // neither split nor trimmed.
  const char* const files[] = {"",        "missing", "./missing",  "../missing.exe", "spegni 10 s",
                               "spegni ", "broken",  "canali.txt", "folder"};
  for (const char* file : files) {
    EXPECT_FALSE(Launch(file, "").started) << "file [" << file << "]";
  }
}

TEST_F(LauncherTest, WhatCannotBeStartedSaysWhy) {
  WriteBytes(work() / "canali.txt", "RAI1\n");  // no xdg-open on PATH
  WriteBytes(root_ / "Vidmora.exe", "MZ");      // no wine on PATH
  // A script whose interpreter is missing: the system's own reason.
  WriteBytes(work() / "orphan", "#!/no/such/interpreter\n");
  // The file exists and is executable, yet the system reports ENOENT for the missing interpreter,
  // the same reason as for a missing file.
  fs::permissions(work() / "orphan", fs::perms::owner_all);
  const struct {
    const char* file;
    // A string of its own, because a later strerror call may reuse the buffer an earlier one
    // returned.
    std::string failure;
  } cases[] = {
      {"missing", std::strerror(ENOENT)},
      {"../missing.exe", std::strerror(ENOENT)},
      {"", std::strerror(ENOENT)},
      {"orphan", std::strerror(ENOENT)},
      {"../Vidmora.exe", "wine is not installed"},
      {"canali.txt", "xdg-open is not installed"},
  };
  for (const auto& c : cases) {
    const LaunchResult result = Launch(c.file, "");
    EXPECT_FALSE(result.started) << c.file;
    EXPECT_EQ(result.failure, c.failure) << c.file;
  }
}

TEST_F(LauncherTest, WhatStartedHasNoFailure) {
  WriteRecorder(root_ / "viewer", "viewer");
  const LaunchResult result = Launch("../viewer", "/StopRecord /Exit");
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.failure, "");
  ASSERT_TRUE(WaitForRecord("viewer"));
}

TEST_F(LauncherTest, NoTextReachesAShell) {
  WriteRecorder(root_ / "viewer", "viewer");
  WriteRecorder(bin() / "touch", "touch");  // what an injected "touch" would run
  // Only quotes and blanks have a meaning here. In /CH:""; the empty quotes vanish and the
  // semicolon stays, giving "/CH:;". The lone "" becomes an empty argument, and the quoted $(...)
  // and backquotes stay one argument, blanks included.
  ASSERT_TRUE(
      Launch("../viewer", R"(/Minimize /CH:""; touch pwned; "" /StartRecord:"$(touch pwned)`touch pwned`")").started);
  EXPECT_EQ(
      WaitForRecord("viewer"),
      (Record{work(), {"/Minimize", "/CH:;", "touch", "pwned;", "", "/StartRecord:$(touch pwned)`touch pwned`"}}));

  // Each text is looked up whole as a file name, and no such file exists, so the launch has to
  // fail.
  const char* const files[] = {"x; touch pwned", "$(touch pwned)", "`touch pwned`", "x && touch pwned",
                               "x|touch pwned"};
  for (const char* file : files) {
    EXPECT_FALSE(Launch(file, "; touch pwned").started) << file;
  }
  EXPECT_FALSE(RecordExists("touch"));
  // The recording "touch" creates no such file, so this covers a real touch reached some other
  // way.
  EXPECT_FALSE(fs::exists(work() / "pwned"));
}

TEST_F(LauncherTest, ChildStartsWithCleanSignals) {
  // The script reads its own status with shell built-ins and keeps two lines, the blocked and the
  // ignored signals. Both are inherited when a program starts, so they show what Launch passed on.
  WriteScript(root_ / "signals",
              "while IFS= read -r line; do case \"$line\" in SigBlk:*|SigIgn:*) printf '%s\\n' \"$line\";; esac; "
              "done < /proc/$$/status > '" +
                  (root_ / "signal-state").string() + "'\n: > '" + (root_ / "signal-state.done").string() + "'\n");

  sigset_t blocked;
  sigset_t previousMask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  // The mask belongs to the calling thread, so Launch has to be called from this same thread for
  // the test to mean anything.
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &previousMask), 0);
  // SIGPIPE as our programs hold it: ignored, so that a write into a
  // closed pipe fails instead; what they start gets its default back.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previousTerm {};
  struct sigaction previousPipe {};
  ASSERT_EQ(sigaction(SIGTERM, &ignore, &previousTerm), 0);
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &previousPipe), 0);

  // The result is kept and checked only after the signals are restored. A failing ASSERT leaves
  // the test at once, and the changed signals would then stay for the tests that follow.
  const bool started = Launch("../signals", "").started;

  sigaction(SIGPIPE, &previousPipe, nullptr);
  sigaction(SIGTERM, &previousTerm, nullptr);
  pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
  ASSERT_TRUE(started);
  // Used just for waiting: this script writes no folder or arguments, so the file is read again
  // below.
  ASSERT_TRUE(WaitForRecord("signal-state"));
  std::istringstream lines(ReadBytesIfAny(root_ / "signal-state"));
  std::string name;
  std::uint64_t blockedNow = 0;
  std::uint64_t ignoredNow = 0;
  // The status file lists SigBlk before SigIgn, each as a label and a hexadecimal mask, so two
  // pairs are read in that order.
  lines >> name >> std::hex >> blockedNow >> name >> ignoredNow;
  EXPECT_EQ(blockedNow, 0u);
  // The C library keeps the signals between 32 and SIGRTMIN for itself, and
  // posix_spawn hands them on ignored; no program may use them anyway.
  std::uint64_t libraryOwn = 0;
  // Signal n is bit n - 1 of the mask. If SIGRTMIN is 34, signals 32 and 33 are left out, which is
  // 0x180000000. An ignored SIGTERM (15) would still show as 0x4000.
  for (int signal = 32; signal < SIGRTMIN; ++signal) libraryOwn |= std::uint64_t{1} << (signal - 1);
  EXPECT_EQ(ignoredNow & ~libraryOwn, 0u) << std::hex << ignoredNow;
}

TEST_F(LauncherTest, LeavesNoZombieBehind) {
  WriteRecorder(root_ / "first", "first");
  WriteRecorder(bin() / "second", "second");
  WriteRecorder(bin() / "xdg-open", "opener");
  WriteBytes(work() / "memo.txt", "");
  // The three launches take different ways: a path, a lookup on PATH and the desktop opener. Each
  // has to clean up after itself.
  ASSERT_TRUE(Launch("../first", "a").started);
  ASSERT_TRUE(Launch("second", "b").started);
  ASSERT_TRUE(Launch("memo.txt", "").started);
  for (const char* record : {"first", "second", "opener"}) ASSERT_TRUE(WaitForRecord(record)) << record;

  // Each script ends right after its record; then nothing of it may remain.
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  std::vector<std::string> children = ChildrenOfThisProcess();
  // An ended process stays listed as a child, in state Z, until its parent collects it. That may
  // happen a little after the script ends, hence the polling.
  while (!children.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    children = ChildrenOfThisProcess();
  }
  // The message is evaluated only if the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(children.empty()) << "still a child: " << children.front();
}

}  // namespace
}  // namespace planora
