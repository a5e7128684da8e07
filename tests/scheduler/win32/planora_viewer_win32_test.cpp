// The real planora.exe under Wine started where no viewer lies one folder up:
// the history says where it looked, no box stops the start, the window runs
// on, and an armed recording is told by a balloon.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "file_bytes.h"
#include "planora_process_win32.h"
#include "schedule.h"

namespace planora::win32_test {
namespace {

using namespace std::chrono_literals;

class PlanoraWithoutViewer : public PlanoraWin32 {
 protected:
  void SetUp() override {
    PlanoraWin32::SetUp();
    std::filesystem::remove(root_ + "\\Vidmora.exe");
    // The history goes to a folder of the test's own.
    ASSERT_TRUE(SetEnvironmentVariableA("LOCALAPPDATA", (root_ + "\\appdata").c_str()));
  }
  void TearDown() override {
    SetEnvironmentVariableA("LOCALAPPDATA", nullptr);
    PlanoraWin32::TearDown();
  }

  std::string History() { return test::ReadBytesIfAny(root_ + "\\appdata\\planora\\history.log"); }
};

TEST_F(PlanoraWithoutViewer, TheHistorySaysWhereItLookedAndNoBoxStopsTheStart) {
  Store(Schedule(), "");  // a stored schedule: its load shows no box of its own
  WriteWorkFile("canali.txt", "RAI1\r\n");
  Start();
  const std::string note = "viewer \"../Vidmora.exe\" not found: no file \"";
  ASSERT_TRUE(WaitFor([&] { return History().find(note) != std::string::npos; }, 20s)) << History();
  const std::string history = History();
  const std::string::size_type where = history.find(note) + note.size();
  // The viewer's full name, one folder above the working folder, each
  // backslash escaped as in every quoted text.
  std::string expected;
  for (const char c : std::filesystem::path(root_ + "\\Vidmora.exe").lexically_normal().string()) {
    expected += c;
    if (c == '\\') expected += '\\';
  }
  EXPECT_EQ(history.substr(where, history.find('"', where) - where), expected) << history;
  EXPECT_EQ(WaitForErrorBox(1s), nullptr);
  EXPECT_TRUE(Running());
}

// An armed recording with no viewer is told at once, by a balloon from
// planora's icon in the notification area; the history says whether the
// shell took both calls (the icon's NIM_ADD, the balloon's NIM_MODIFY).
TEST_F(PlanoraWithoutViewer, AnArmedRecordingIsToldByABalloonAndTheHistorySaysTheShellTookIt) {
  Schedule schedule;
  schedule.Recording(3) = {true, "film", TimeOfDay::FromHms(3, 0, 0), TimeOfDay::FromHms(4, 0, 0), "RAI1"};
  Store(schedule, "");
  WriteWorkFile("canali.txt", "RAI1\r\n");
  Start();
  const std::string balloon = "notification area: balloon";
  ASSERT_TRUE(WaitFor([&] { return History().find(balloon) != std::string::npos; }, 20s)) << History();
  const std::string history = History();
  EXPECT_NE(history.find(" notification area: icon added\r\n"), std::string::npos) << history;
  EXPECT_NE(history.find(" notification area: balloon shown\r\n"), std::string::npos) << history;
  EXPECT_TRUE(Running());
}

}  // namespace
}  // namespace planora::win32_test
