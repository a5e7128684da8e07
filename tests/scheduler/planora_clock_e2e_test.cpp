// The real planora process when its clock jumps: stopped with SIGSTOP across
// the second a recording is due and continued three seconds later, it starts
// the recording late rather than never, with the real time in the recording
// stamp, and its history says how late and why.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "locale_format.h"
#include "planora_process.h"
#include "registry_sqlite.h"
#include "schedule_samples.h"
#include "store.h"
#include "system_clock.h"
#include "temp_folder.h"
#include "text_files.h"
#include "time_format.h"
#include "times.h"

namespace planora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::Plus;

std::vector<std::string> Lines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The launches that the fake viewer wrote down: local second and command line.
struct Launch {
  TimeOfDay second;
  std::string line;
};
std::vector<Launch> ReadLaunches(const fs::path& log) {
  std::vector<Launch> launches;
  for (const std::string& text : Lines(log)) {
    std::istringstream fields(text);
    long long ns = 0;
    long pid = 0;
    fields >> ns >> pid;
    Launch launch;
    const time_t seconds = static_cast<time_t>(ns / 1'000'000'000LL);
    tm local{};
    localtime_r(&seconds, &local);
    launch.second = TimeOfDay::FromHms(local.tm_hour, local.tm_min, local.tm_sec);
    std::getline(fields >> std::ws, launch.line);
    launches.push_back(launch);
  }
  return launches;
}

// Sleeps until the system clock shows `when` today.
void SleepUntil(TimeOfDay when) {
  SystemClock clock;
  const int left = when.ms - clock.Now().ms;
  if (left > 0) std::this_thread::sleep_for(std::chrono::milliseconds(left));
}

class PlanoraClockProcess : public test::PlanoraProcessTest {
 protected:
  // Waits until the fake viewer has written `count` launches down.
  std::vector<Launch> WaitForLaunches(std::size_t count, std::chrono::seconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (ReadLaunches(log_).size() < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(50ms);
    }
    return ReadLaunches(log_);
  }

  // The history's lines of launches (those of the computer's sleep left out).
  std::vector<std::string> LaunchLines() const {
    std::vector<std::string> lines = Lines(HistoryPath());
    std::erase_if(lines,
                  [](const std::string& line) { return line.size() < 26 || !line.substr(26).starts_with("slot "); });
    return lines;
  }

  std::vector<std::string> History(std::size_t count, std::chrono::seconds patience) {
    std::vector<std::string> history;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while ((history = LaunchLines()).size() < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(50ms);
    }
    return history;
  }
};

TEST_F(PlanoraClockProcess, AStoppedProcessStartsTheDueRecordingLateAndSaysSo) {
  const TimeFormat format = ReadLocaleTimeFormat("C");
  SystemClock clock;
  const DateTime now = clock.NowDateTime();
  // Far enough ahead for the program to start, and clear of midnight.
  const TimeOfDay base = Plus(now.time.WholeSecond(), 8);
  if (base.ms < 10'000 || base.ms > 86'370'000) GTEST_SKIP() << "too close to midnight";

  Schedule schedule;
  schedule.Recording(12) = {true, "auto", Plus(base, -4), Plus(base, 20), "RAI1"};  // proves the program ticks
  schedule.Recording(3) = {true, "film", base, Plus(base, 20), "RAI1"};             // due while stopped
  Store(schedule, format);

  Start();
  const std::vector<Launch> first = WaitForLaunches(1, 20s);
  ASSERT_EQ(first.size(), 1u) << "the program did not start in time";
  ASSERT_EQ(first[0].line, "Vidmora.exe [/Minimize] [/CH:RAI1] [/StartRecord]");

  // Stopped from a second before the recording's second to two seconds after it.
  SleepUntil(Plus(base, -1));
  ASSERT_EQ(kill(pid_, SIGSTOP), 0);
  SleepUntil(Plus(base, 2));
  ASSERT_EQ(kill(pid_, SIGCONT), 0);

  const std::vector<Launch> launches = WaitForLaunches(2, 20s);
  ASSERT_EQ(launches.size(), 2u);
  EXPECT_GE(launches[1].second.ms, Plus(base, 2).ms);  // late, but it came
  EXPECT_LE(launches[1].second.ms, Plus(base, 6).ms);
  // The recording stamp is the real time of the launch, not the due second.
  const std::string prefix = "Vidmora.exe [/Minimize] [/CH:RAI1] [/StartRecord:film__";
  ASSERT_TRUE(launches[1].line.starts_with(prefix)) << launches[1].line;
  bool stampedLate = false;
  for (int late = 2; late <= 6; ++late) {
    std::string stamp = DateTimeText(format, {now.date, Plus(base, late)});
    std::replace(stamp.begin(), stamp.end(), '/', '-');
    stampedLate = stampedLate || launches[1].line == prefix + stamp + ".mpg]";
  }
  EXPECT_TRUE(stampedLate) << launches[1].line;

  // The history, written after each launch: the first on time, the second late.
  const std::vector<std::string> history = History(2, 10s);
  ASSERT_EQ(history.size(), 2u);
  EXPECT_NE(history[0].find(" slot 12 start "), std::string::npos) << history[0];
  EXPECT_EQ(history[0].find("late"), std::string::npos) << history[0];
  EXPECT_NE(history[1].find(" slot 3 start "), std::string::npos) << history[1];
  EXPECT_NE(history[1].find(" started"), std::string::npos) << history[1];
  EXPECT_NE(history[1].find(" s late (stall)"), std::string::npos) << history[1];
}

// Where libfaketime lies, or "" when it is not installed.
std::string FakeTimeLibrary() {
  for (const char* path :
       {"/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1",
        "/usr/lib/aarch64-linux-gnu/faketime/libfaketimeMT.so.1", "/usr/lib/faketime/libfaketimeMT.so.1"}) {
    if (fs::exists(path)) return path;
  }
  return "";
}

// Summer time begins in Rome while the program runs (libfaketime starts its
// clock a few seconds before 02:00 on 2026-03-29): the recording due at
// 02:30, a time that day never shows, starts at 03:00, once.
TEST_F(PlanoraClockProcess, TheHourThatSummerTimeSkipsIsServedLate) {
  const std::string library = FakeTimeLibrary();
  if (library.empty()) GTEST_SKIP() << "libfaketime is not installed (package faketime)";
  const TimeFormat format = ReadLocaleTimeFormat("C");
  Schedule schedule;
  schedule.Recording(11) = {true, "auto", TimeOfDay::FromHms(2, 30, 0), TimeOfDay::FromHms(3, 30, 0), "RAI1"};
  schedule.Recording(12) = {true, "auto", TimeOfDay::FromHms(3, 0, 2), TimeOfDay::FromHms(3, 30, 0), "RAI1"};
  Store(schedule, format);

  Start({"TZ=Europe/Rome", "LD_PRELOAD=" + library, "FAKETIME=@2026-03-29 01:59:52",
         // A program built with AddressSanitizer would refuse a library loaded before it.
         "ASAN_OPTIONS=verify_asan_link_order=0"});
  const std::vector<std::string> history = History(2, 30s);
  ASSERT_EQ(history.size(), 2u);
  EXPECT_TRUE(history[0].starts_with("2026-03-29 03:00:0")) << history[0];
  EXPECT_NE(history[0].find(" +0200 slot 11 start "), std::string::npos) << history[0];
  EXPECT_NE(history[0].find(", 1800 s late (daylight saving)"), std::string::npos) << history[0];
  EXPECT_TRUE(history[1].starts_with("2026-03-29 03:00:02 +0200 slot 12 start ")) << history[1];
  EXPECT_EQ(history[1].find("late"), std::string::npos) << history[1];

  // Nothing more: the skipped hour is served once.
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(LaunchLines().size(), 2u);
  EXPECT_EQ(ReadLaunches(log_).size(), 2u);
}

}  // namespace
}  // namespace planora
