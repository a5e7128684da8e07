// The real planora.exe under Wine with a launch that waits for a person (held
// with PLANORA_HOLD_LAUNCH, as the shell's boxes would hold it): the timer
// runs on, the stand-in viewer gets its start and stop on time, the waiting
// launch is written down when it returns, or as abandoned when the program
// ends first.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "file_bytes.h"
#include "launch_hold_win32.h"
#include "locale_format.h"
#include "planora_process_win32.h"
#include "scheduler_window.h"
#include "system_clock.h"
#include "times.h"

namespace planora::win32_test {
namespace {

using namespace std::chrono_literals;

using test::Plus;

constexpr const char* kHeldFile = "held-for-a-person.none";

class PlanoraHeldLaunch : public PlanoraWin32 {
 protected:
  void SetUp() override {
    PlanoraWin32::SetUp();
    const std::string event = "PlanoraHeldLaunch" + std::to_string(GetCurrentProcessId());
    release_ = CreateEventA(nullptr, TRUE, FALSE, event.c_str());
    ASSERT_NE(release_, nullptr);
    ASSERT_TRUE(SetEnvironmentVariableA(kLaunchHoldVariable, (std::string(kHeldFile) + "|" + event).c_str()));
    // The history goes to a folder of the test's own.
    ASSERT_TRUE(SetEnvironmentVariableA("LOCALAPPDATA", (root_ + "\\appdata").c_str()));
  }
  void TearDown() override {
    SetEnvironmentVariableA(kLaunchHoldVariable, nullptr);
    SetEnvironmentVariableA("LOCALAPPDATA", nullptr);
    if (release_ != nullptr) {
      SetEvent(release_);
      CloseHandle(release_);
    }
    PlanoraWin32::TearDown();
  }

  // Stores a run-file slot for the held file at `base` and a recording of
  // slot 3 from two seconds later; false when too close to midnight.
  bool StoreHeldThenRecording(TimeOfDay& base) {
    base = Plus(SystemClock().NowDateTime().time.WholeSecond(), 10);
    if (base.ms < 10'000 || base.ms > 86'380'000) return false;
    Schedule schedule;
    schedule.Action(9) = {true, base, kHeldFile};
    schedule.Recording(3) = {true, "film", Plus(base, 2), Plus(base, 4), "RAI1"};
    Store(schedule, "");
    WriteWorkFile("canali.txt", "RAI1\r\n");
    return true;
  }

  std::string History() { return test::ReadBytesIfAny(root_ + "\\appdata\\planora\\history.log"); }

  HANDLE release_ = nullptr;
};

TEST_F(PlanoraHeldLaunch, TheViewerStartsOnTimeWhileARunFileWaits) {
  TimeOfDay base;
  if (!StoreHeldThenRecording(base)) GTEST_SKIP() << "too close to midnight";
  Start();

  std::vector<std::string> received;
  ASSERT_TRUE(WaitFor([&] { return (received = ViewerParameters()).size() >= 2; }, 30s)) << received.size();
  EXPECT_EQ(received.back(), "/StopRecord /Exit");
  // The run file has not come back yet: its line waits for its result.
  EXPECT_EQ(History().find(kHeldFile), std::string::npos) << History();
  EXPECT_NE(History().find("slot 3 start"), std::string::npos) << History();

  ASSERT_TRUE(SetEvent(release_));
  EXPECT_TRUE(
      WaitFor([&] { return History().find(std::string("slot 9 run-file \"") + kHeldFile) != std::string::npos; }, 20s))
      << History();

  HWND esci = FindControl("Button", "Esci");
  ASSERT_NE(esci, nullptr);
  ASSERT_TRUE(PostMessageA(esci, BM_CLICK, 0, 0));
  EXPECT_EQ(WaitForExit(30s), 0);
}

TEST_F(PlanoraHeldLaunch, ALaunchStillWaitingAtTheEndIsWrittenDownAsAbandoned) {
  TimeOfDay base;
  if (!StoreHeldThenRecording(base)) GTEST_SKIP() << "too close to midnight";
  Start();
  ASSERT_TRUE(WaitFor([&] { return ViewerParameters().size() >= 1; }, 30s));

  HWND esci = FindControl("Button", "Esci");
  ASSERT_NE(esci, nullptr);
  ASSERT_TRUE(PostMessageA(esci, BM_CLICK, 0, 0));
  EXPECT_EQ(WaitForExit(30s), 0);
  const std::string history = History();
  const std::string::size_type line = history.find(std::string("slot 9 run-file \"") + kHeldFile);
  ASSERT_NE(line, std::string::npos) << history;
  EXPECT_NE(history.find("failed: " + std::string(kLaunchAbandoned), line), std::string::npos) << history;
}

}  // namespace
}  // namespace planora::win32_test
