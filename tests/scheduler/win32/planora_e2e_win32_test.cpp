// The real planora.exe under Wine: a stored schedule due a few seconds ahead
// and the stand-in viewer one folder up. The viewer must be started with the
// exact parameter texts, in order; the one-shot slot is disarmed in the
// registry; closing the window saves and minimises, "Esci" ends the program.

#include <gtest/gtest.h>

#include "engine.h"
#include "locale_format.h"
#include "planora_process_win32.h"
#include "system_clock.h"
#include "times.h"

namespace planora::win32_test {
namespace {

using namespace std::chrono_literals;

using test::Plus;

TEST_F(PlanoraWin32, RecordsOnScheduleThenCloseMinimisesAndEsciEnds) {
  const TimeFormat format = ReadLocaleTimeFormat();
  SystemClock clock;
  const DateTime now = clock.NowDateTime();
  // Far enough ahead for the program to start under Wine, and clear of midnight.
  const TimeOfDay base = Plus(now.time.WholeSecond(), 10);
  if (base.ms < 10'000 || base.ms > 86'380'000) GTEST_SKIP() << "too close to midnight";

  Schedule schedule;
  schedule.Recording(3) = {true, "film", base, Plus(base, 2), "RAI1"};  // one-shot
  Store(schedule, "note\r\n");
  WriteWorkFile("canali.txt", "RAI1\r\nLa 7\r\n");

  Start();
  WaitFor([&] { return ViewerParameters().size() >= 2; }, 30s);
  // A start or stop made twice would come within the second: read on for one.
  Sleep(1000);
  const std::vector<std::string> received = ViewerParameters();
  const std::string stamp = RecordingStamp(format, {now.date, base});
  const std::vector<std::string> expected = {
      "/Minimize /CH:\"RAI1\" /StartRecord:\"film__" + stamp + ".mpg\"",
      "/StopRecord /Exit",
  };
  EXPECT_EQ(received, expected);

  // The one-shot slot disarms itself at its stop time, and says so in the store.
  EXPECT_TRUE(WaitFor([&] { return Stored("attivazione3") == "0"; }, 10s)) << Stored("attivazione3");

  // Closing the window saves (memo.txt comes back) and only minimises.
  DeleteFileA((work_ + "\\memo.txt").c_str());
  ASSERT_TRUE(PostMessageA(window_, WM_CLOSE, 0, 0));
  EXPECT_TRUE(WaitFor([&] { return WorkFileExists("memo.txt") && IsIconic(window_); }, 15s));
  EXPECT_EQ(ReadWorkFile("memo.txt"), "note\r\n");
  EXPECT_TRUE(Running());

  // "Esci" saves and ends the program.
  HWND esci = FindControl("Button", "Esci");
  ASSERT_NE(esci, nullptr);
  ASSERT_TRUE(PostMessageA(esci, BM_CLICK, 0, 0));
  EXPECT_EQ(WaitForExit(30s), 0);
  EXPECT_EQ(Stored("attivazione3"), "0");
  EXPECT_EQ(Stored("nomempg3"), "film");
}

}  // namespace
}  // namespace planora::win32_test
