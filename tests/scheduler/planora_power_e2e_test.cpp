// The real planora process and the computer's sleep on Linux: against a mock
// logind (python3-dbusmock's logind template) on a private system bus, it
// holds an inhibitor lock while a recording runs and lets go of it after the
// stop; with no system bus at all it still fires and saves. The next wake
// time lands in the next-wake file beside the history.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "background_process.h"
#include "file_bytes.h"
#include "locale_format.h"
#include "next_start.h"
#include "planora_process.h"
#include "registry_sqlite.h"
#include "store.h"
#include "system_clock.h"
#include "system_posix.h"
#include "times.h"

namespace planora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::Background;
using test::Plus;

// What a command writes on standard output, run through the shell.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer{};
    for (std::size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) out.append(buffer.data(), n);
    pclose(pipe);
  }
  return out;
}

std::vector<std::string> Lines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The history's lines without their moments.
std::vector<std::string> Said(const fs::path& history) {
  std::vector<std::string> said;
  for (const std::string& line : Lines(history)) said.push_back(line.size() > 26 ? line.substr(26) : line);
  return said;
}

bool Contains(const std::vector<std::string>& lines, const std::string& wanted) {
  return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

class PlanoraPower : public test::PlanoraProcessTest {
 protected:
  // Slot 3, one-shot, from a few seconds ahead for four seconds; slot 12,
  // daily, an hour before now (so tomorrow). Skips near midnight.
  void StoreARecordingAhead() {
    SystemClock clock;
    const DateTime now = clock.NowDateTime();
    base_ = Plus(now.time.WholeSecond(), 6);
    if (base_.ms < 3'700'000 || base_.ms > 86'380'000) GTEST_SKIP() << "too close to midnight";
    schedule_.Recording(3) = {true, "film", base_, Plus(base_, 4), "RAI1"};
    schedule_.Recording(12) = {true, "auto", Plus(base_, -3600), Plus(base_, -3000), "La 7"};
    Store(schedule_, ReadLocaleTimeFormat("C"));
  }

  // Waits until the fake programs have made `count` launches.
  void WaitForLaunches(std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (Lines(log_).size() < count && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(50ms);
    ASSERT_EQ(Lines(log_).size(), count) << StandardError();
  }

  // After slot 3 has stopped and been disarmed: slot 12's start tomorrow, two
  // minutes early.
  std::string ExpectedNextWake() {
    Schedule after = schedule_;
    after.SetArmed(3, false);
    const std::optional<NextStart> next = NextRecordingStart(after, SystemClock().NowDateTime());
    return std::to_string(UtcSecondsOf(next->when) - 120) + "\n";
  }

  // Waits until the history holds a line (without its moment) that `wanted` accepts.
  void WaitForSaid(const std::function<bool(const std::string&)>& wanted) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      const std::vector<std::string> said = Said(HistoryPath());
      if (std::any_of(said.begin(), said.end(), wanted)) return;
      std::this_thread::sleep_for(50ms);
    }
  }

  fs::path NextWakePath() const { return root_ / "state" / "planora" / "next-wake"; }

  Schedule schedule_;
  TimeOfDay base_;
};

TEST_F(PlanoraPower, HoldsALogindLockWhileRecordingAndReleasesItAfterTheStop) {
  if (!test::DbusMockThere()) {
    GTEST_SKIP() << "python3-dbusmock or dbus-daemon is not installed (scripts/install-deps.sh installs them)";
  }
  StoreARecordingAhead();
  if (IsSkipped()) return;

  // A private system bus that lets everyone do everything.
  const fs::path socket = root_ / "system_bus_socket";
  const fs::path config = root_ / "system-bus.conf";
  std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
                           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                           "<busconfig>\n"
                           "  <type>system</type>\n"
                           "  <listen>unix:path="
                        << socket.string()
                        << "</listen>\n"
                           "  <auth>EXTERNAL</auth>\n"
                           "  <policy context=\"default\">\n"
                           "    <allow user=\"*\"/>\n"
                           "    <allow own=\"*\"/>\n"
                           "    <allow send_destination=\"*\"/>\n"
                           "    <allow receive_sender=\"*\"/>\n"
                           "  </policy>\n"
                           "</busconfig>\n";
  const std::string address = "unix:path=" + socket.string();
  Background bus({"/usr/bin/dbus-daemon", "--nofork", "--nopidfile", "--config-file=" + config.string()}, {});
  ASSERT_TRUE(bus.started());
  Background logind({"/usr/bin/python3", "-m", "dbusmock", "--system", "--template", "logind"},
                    {"DBUS_SYSTEM_BUS_ADDRESS=" + address});
  ASSERT_TRUE(logind.started());
  const std::string listInhibitors = "DBUS_SYSTEM_BUS_ADDRESS=" + address +
                                     " dbus-send --system --print-reply --dest=org.freedesktop.login1 "
                                     "/org/freedesktop/login1 org.freedesktop.login1.Manager.ListInhibitors 2>&1";
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (Output(listInhibitors).find("array [") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_NE(Output(listInhibitors).find("array ["), std::string::npos) << Output(listInhibitors);

  Start({"DBUS_SYSTEM_BUS_ADDRESS=" + address});
  WaitForLaunches(1);  // the start
  WaitForSaid([](const std::string& line) { return line == "keep awake for slot 3 \"film\": taken"; });
  const std::string held = Output(listInhibitors);
  EXPECT_NE(held.find("string \"sleep:idle\"\n         string \"planora\"\n         string \"slot 3 \"film\"\"\n"
                      "         string \"block\""),
            std::string::npos)
      << held;

  WaitForLaunches(2);  // the stop
  // The lock goes once the stop has been launched, slot 3 disarmed and saved.
  WaitForSaid([](const std::string& line) { return line == "keep awake: released"; });
  // logind sees the descriptor closed in its own time.
  std::string released;
  const auto closed = std::chrono::steady_clock::now() + 10s;
  while ((released = Output(listInhibitors)).find("planora") != std::string::npos &&
         std::chrono::steady_clock::now() < closed) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(released.find("planora"), std::string::npos) << released;

  const std::vector<std::string> said = Said(HistoryPath());
  EXPECT_TRUE(Contains(said, "keep awake for slot 3 \"film\": taken")) << testing::PrintToString(said);
  EXPECT_TRUE(Contains(said, "keep awake: released")) << testing::PrintToString(said);
  EXPECT_EQ(test::ReadBytes(NextWakePath()), ExpectedNextWake());

  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(15s), 0);
}

TEST_F(PlanoraPower, WithoutASystemBusItStillFiresAndSaves) {
  StoreARecordingAhead();
  if (IsSkipped()) return;
  Start({"DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + (root_ / "no-bus-here").string()});
  WaitForLaunches(2);
  // Disarmed at the stop and saved, just after the stop's launch.
  std::string armed;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while ((armed = SqliteRegistry(RegistryPath()).ReadStoredText(kStoreKey, "attivazione3", "")) != "0" &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(armed, "0");

  const std::vector<std::string> said = Said(HistoryPath());
  const auto refused = std::find_if(said.begin(), said.end(), [](const std::string& line) {
    return line.starts_with("keep awake for slot 3 \"film\": not taken: ");
  });
  EXPECT_NE(refused, said.end()) << testing::PrintToString(said);
  EXPECT_FALSE(Contains(said, "keep awake: released"));
  EXPECT_EQ(test::ReadBytes(NextWakePath()), ExpectedNextWake());

  fs::remove(work_ / "memo.txt");
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(15s), 0);
  EXPECT_TRUE(fs::exists(work_ / "memo.txt"));
}

}  // namespace
}  // namespace planora
