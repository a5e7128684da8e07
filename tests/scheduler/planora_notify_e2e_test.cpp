// The real planora process tells a recording that fails on the desktop:
// against a mock notification service (python3-dbusmock's
// notification_daemon template) on a private session bus, a recording whose
// viewer is missing makes one notification after the load and one at its
// failed start, with the history's reasons; with no notification service,
// or no session bus at all, it fires all the same.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "background_process.h"
#include "locale_format.h"
#include "planora_process.h"
#include "system_clock.h"
#include "system_posix.h"
#include "times.h"

namespace planora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::Background;
using test::Plus;

std::vector<std::string> Lines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines without their first `skip` characters (a moment, a time stamp).
std::vector<std::string> Without(const std::vector<std::string>& lines, std::size_t skip) {
  std::vector<std::string> rest;
  for (const std::string& line : lines) rest.push_back(line.size() > skip ? line.substr(skip) : line);
  return rest;
}

// The history's lines without their moments.
std::vector<std::string> Said(const fs::path& history) { return Without(Lines(history), 26); }

// The first line that starts with `prefix`, or "".
std::string Starting(const std::vector<std::string>& lines, const std::string& prefix) {
  const auto found =
      std::find_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(prefix); });
  return found == lines.end() ? std::string() : *found;
}

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

class PlanoraNotify : public test::PlanoraProcessTest {
 protected:
  // Slot 3, "film" on RAI1, from a few seconds ahead (its stop long after the
  // test), and slot 4 two seconds later; the viewer taken away. Skips near
  // midnight.
  void StoreRecordingsWithoutTheirViewer() {
    const DateTime now = SystemClock().NowDateTime();
    start_ = Plus(now.time.WholeSecond(), 6);
    if (start_.ms < 60'000 || start_.ms > 84'000'000) GTEST_SKIP() << "too close to midnight";
    Schedule schedule;
    schedule.Recording(3) = {true, "film", start_, Plus(start_, 1800), "RAI1"};
    schedule.Recording(4) = {true, "tg", Plus(start_, 2), Plus(start_, 1800), "La 7"};
    Store(schedule, ReadLocaleTimeFormat("C"));
    fs::remove(root_ / "Vidmora.exe");
  }

  // Waits until the history says that both starts failed.
  void WaitForBothStarts() {
    ASSERT_TRUE(test::WaitUntil([&] {
      const std::vector<std::string> said = Said(HistoryPath());
      return !Starting(said, "slot 3 start ").empty() && !Starting(said, "slot 4 start ").empty();
    })) << testing::PrintToString(Said(HistoryPath()))
        << StandardError();
  }

  std::string Film() const {
    return "la registrazione \"film\" (slot 3, RAI1, " + TwoDigits(start_.Hour()) + ":" + TwoDigits(start_.Minute()) +
           ")";
  }
  std::string Tg() const {
    const TimeOfDay tg = Plus(start_, 2);
    return "la registrazione \"tg\" (slot 4, La 7, " + TwoDigits(tg.Hour()) + ":" + TwoDigits(tg.Minute()) + ")";
  }

  TimeOfDay start_;
};

TEST_F(PlanoraNotify, AMissingViewerIsToldAfterTheLoadAndAtTheFailedStartEachOnce) {
  if (!test::DbusMockThere()) {
    GTEST_SKIP() << "python3-dbusmock or dbus-daemon is not installed (scripts/install-deps.sh installs them)";
  }
  StoreRecordingsWithoutTheirViewer();
  if (IsSkipped()) return;

  const std::string address = "unix:path=" + (root_ / "session_bus_socket").string();
  Background bus({"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address}, {});
  ASSERT_TRUE(bus.started());
  const fs::path calls = root_ / "notifications.log";
  Background daemon(
      {"/usr/bin/python3", "-m", "dbusmock", "--session", "--template", "notification_daemon", "-l", calls.string()},
      {"DBUS_SESSION_BUS_ADDRESS=" + address});
  ASSERT_TRUE(daemon.started());
  // The service answers once its name is on the bus.
  const std::vector<std::string> ping = {"/usr/bin/dbus-send",
                                         "--bus=" + address,
                                         "--print-reply",
                                         "--dest=org.freedesktop.Notifications",
                                         "/org/freedesktop/Notifications",
                                         "org.freedesktop.Notifications.GetServerInformation"};
  ASSERT_TRUE(test::WaitUntil([&] { return test::RunAndWait(ping) == 0; }))
      << "the mock notification service did not come up";

  Start({"DBUS_SESSION_BUS_ADDRESS=" + address});
  WaitForBothStarts();
  const std::vector<std::string> said = Said(HistoryPath());
  const std::string viewer = Starting(said, "viewer ");
  ASSERT_FALSE(viewer.empty()) << testing::PrintToString(said);
  const std::string filmStart = Starting(said, "slot 3 start ");
  ASSERT_NE(filmStart.find(" failed: No such file or directory"), std::string::npos) << filmStart;

  // Each one Notify, with the history's words: the viewer's note, then the
  // launch's reason. (dbusmock logs a call as its name and arguments after a
  // time stamp; the mock's own calls are logged too.)
  const std::string head = "Notify \"planora\" 0 \"planora\" \"planora\" \"";
  const std::string tail = "\" [] {\"urgency\": 2} 0";
  const std::vector<std::string> wanted = {
      head + Film() + " non partirà: " + viewer + tail,
      head + Tg() + " non partirà: " + viewer + tail,
      head + Film() + " non è partita: No such file or directory" + tail,
      head + Tg() + " non è partita: No such file or directory" + tail,
  };
  ASSERT_TRUE(test::WaitUntil([&] {
    std::vector<std::string> notified = Without(Lines(calls), 15);
    std::erase_if(notified, [](const std::string& line) { return !line.starts_with("Notify "); });
    return notified.size() >= wanted.size();
  })) << testing::PrintToString(Lines(calls));
  std::vector<std::string> notified = Without(Lines(calls), 15);
  std::erase_if(notified, [](const std::string& line) { return !line.starts_with("Notify "); });
  EXPECT_EQ(notified, wanted);

  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(15s), 0);
}

// A session bus with no notification service on it, and none at all: the
// notifications go nowhere, the seconds fire as ever and planora ends cleanly.
TEST_F(PlanoraNotify, WithoutANotificationServiceItFiresAllTheSame) {
  struct Case {
    std::string name;
    bool bus;
  };
  for (const Case& c : {Case{"a bus without the service", true}, Case{"no session bus", false}}) {
    SCOPED_TRACE(c.name);
    if (c.bus && !test::FileExists("/usr/bin/dbus-daemon")) continue;
    fs::remove(HistoryPath());
    fs::copy_file(PLANORA_FAKE_VIEWER, root_ / "Vidmora.exe", fs::copy_options::overwrite_existing);
    StoreRecordingsWithoutTheirViewer();
    if (IsSkipped()) return;
    const std::string address = "unix:path=" + (root_ / (c.bus ? "session_bus_socket" : "no-bus-here")).string();
    std::unique_ptr<Background> bus;
    if (c.bus) {
      fs::remove(root_ / "session_bus_socket");
      bus = std::make_unique<Background>(std::vector<std::string>{"/usr/bin/dbus-daemon", "--session", "--nofork",
                                                                  "--nopidfile", "--address=" + address},
                                         std::vector<std::string>{});
      ASSERT_TRUE(test::WaitUntil([&] { return fs::exists(root_ / "session_bus_socket"); }));
    }
    Start({"DBUS_SESSION_BUS_ADDRESS=" + address});
    WaitForBothStarts();
    const std::vector<std::string> said = Said(HistoryPath());
    EXPECT_NE(Starting(said, "slot 3 start ").find(" failed: No such file or directory"), std::string::npos);
    EXPECT_NE(Starting(said, "slot 4 start ").find(" failed: No such file or directory"), std::string::npos);
    ASSERT_EQ(kill(pid_, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(15s), 0);
  }
}

}  // namespace
}  // namespace planora
