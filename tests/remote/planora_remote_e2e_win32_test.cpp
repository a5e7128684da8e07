// planora-remote.exe under Wine as a process, beside the real planora.exe
// with the stand-in viewer, spoken to by a plain HTTP client over Winsock on
// loopback: the owner's login by the one-time secret that it prints, a read
// relayed over the user's pipe (a name in the ANSI code page comes as
// UTF-8), a write that arms slot 3 for the next seconds and makes the viewer
// start at that second with the exact command line, a text that the code
// page cannot hold refused, and with planora not running reads from the
// store and writes refused.

#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "engine.h"
#include "locale_format.h"
#include "planora_process_win32.h"
#include "system_clock.h"
#include "time_format.h"
#include "times.h"

namespace planora::win32_test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace std::chrono_literals;
using test::Plus;

std::string Typed(TimeOfDay time) { return TimeText(TimeFormat{}, time); }

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The wall clock in nanoseconds since 1970 (UTC), as the stand-in viewer
// built with PLANORA_VIEWER_CLOCK writes it.
std::int64_t UnixNanoseconds() {
  FILETIME now{};
  GetSystemTimePreciseAsFileTime(&now);
  const std::uint64_t ticks = (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return static_cast<std::int64_t>((ticks - 116'444'736'000'000'000ULL) * 100ULL);
}

struct Reply {
  int status = 0;
  std::string head;
  std::string body;
  Json Parsed() const { return Json::parse(body, nullptr, false); }
};

// Writes `request` whole to 127.0.0.1:`port` and reads until the server
// closes the connection (every request says "Connection: close").
Reply Exchange(std::uint16_t port, const std::string& request) {
  Reply reply;
  SOCKET connection = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ADD_FAILURE() << "cannot connect: " << WSAGetLastError();
    closesocket(connection);
    return reply;
  }
  DWORD patience = 15'000;
  setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&patience), sizeof patience);
  send(connection, request.data(), static_cast<int>(request.size()), 0);
  std::string received;
  char buffer[4096];
  for (int got = 0; (got = recv(connection, buffer, sizeof buffer, 0)) > 0;) received.append(buffer, got);
  closesocket(connection);
  const std::size_t end = received.find("\r\n\r\n");
  if (end == std::string::npos) return reply;
  reply.head = received.substr(0, end);
  reply.body = received.substr(end + 4);
  if (reply.head.starts_with("HTTP/1.1 ")) reply.status = std::stoi(reply.head.substr(9, 3));
  return reply;
}

class PlanoraRemoteWin32 : public PlanoraWin32 {
 protected:
  void SetUp() override {
    PlanoraWin32::SetUp();
    WSADATA data{};
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    // The viewer that writes the moment that it started.
    fs::remove(root_ + "\\Vidmora.exe");
    fs::copy_file(PLANORA_VIEWER_CLOCK_RECORDER, root_ + "\\Vidmora.exe");
  }

  void TearDown() override {
    if (remote_.hProcess != nullptr) {
      TerminateProcess(remote_.hProcess, 99);
      WaitForSingleObject(remote_.hProcess, 10'000);
      CloseHandle(remote_.hProcess);
      CloseHandle(remote_.hThread);
    }
    WSACleanup();
    PlanoraWin32::TearDown();
  }

  // Starts planora-remote.exe on a free port, its output into a file and
  // its device file in a folder of the test's (APPDATA), and reads its line.
  void StartRemote() {
    const std::string out = root_ + "\\remote-out.txt";
    const std::string appData = root_ + "\\appdata";
    fs::create_directories(appData);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE output = CreateFileA(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(output, INVALID_HANDLE_VALUE);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = output;
    char oldAppData[MAX_PATH] = {};
    const DWORD had = GetEnvironmentVariableA("APPDATA", oldAppData, MAX_PATH);
    SetEnvironmentVariableA("APPDATA", appData.c_str());
    std::string commandLine = std::string("\"") + PLANORA_REMOTE_EXE + "\" --port 0 --no-browser";
    const bool started = CreateProcessA(PLANORA_REMOTE_EXE, commandLine.data(), nullptr, nullptr, TRUE,
                                        DETACHED_PROCESS, nullptr, work_.c_str(), &startup, &remote_);
    SetEnvironmentVariableA("APPDATA", had > 0 ? oldAppData : nullptr);
    CloseHandle(output);
    ASSERT_TRUE(started) << GetLastError();
    std::string line;
    ASSERT_TRUE(WaitFor(
        [&] {
          line = ReadText(out);
          return line.ends_with("\n");
        },
        30s))
        << line;
    // "http://127.0.0.1:<port>/#<secret>", alone on its line.
    const std::string prefix = "http://127.0.0.1:";
    ASSERT_TRUE(line.starts_with(prefix)) << line;
    ASSERT_EQ(line.find('\n'), line.size() - 1) << line;
    while (line.ends_with("\n") || line.ends_with("\r")) line.pop_back();
    const std::size_t slash = line.find("/#");
    ASSERT_NE(slash, std::string::npos) << line;
    port_ = static_cast<std::uint16_t>(std::stoi(line.substr(prefix.size(), slash - prefix.size())));
    secret_ = line.substr(slash + 2);
    EXPECT_EQ(secret_.size(), 43U) << line;
    deviceFile_ = appData + "\\planora\\remote-devices";
  }

  std::string HostText() const { return "127.0.0.1:" + std::to_string(port_); }

  // A request as planora-remote's page sends it.
  Reply Ask(const std::string& method, const std::string& path, const std::string& body = "") const {
    std::string request = method + " " + path + " HTTP/1.1\r\nHost: " + HostText() + "\r\n";
    if (method != "GET") {
      request += "Origin: http://" + HostText() + "\r\nX-Planora: 1\r\nContent-Type: application/json\r\n";
      request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    if (!token_.empty()) request += "Authorization: Bearer " + token_ + "\r\n";
    return Exchange(port_, request + "Connection: close\r\n\r\n" + body);
  }

  // The owner's login with `secret` (the line's unless given): the
  // session's token, from the answer.
  void LogIn(const std::string& secret = {}) {
    const Reply reply =
        Ask("POST", "/api/session", Json{{"secret", secret.empty() ? secret_ : secret}, {"device", ""}}.dump());
    ASSERT_EQ(reply.status, 200) << reply.head << reply.body;
    EXPECT_EQ(reply.head.find("\r\nSet-Cookie: "), std::string::npos) << reply.head;
    token_ = reply.Parsed()["token"];
  }

  // `planora-remote.exe --login --no-browser`: its exit status, and its
  // output (standard output and error together) in `out`.
  DWORD LoginAgain(std::string& out) {
    const std::string file = root_ + "\\login-out.txt";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE output = CreateFileA(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(output, INVALID_HANDLE_VALUE);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = output;
    std::string commandLine = std::string("\"") + PLANORA_REMOTE_EXE + "\" --login --no-browser";
    PROCESS_INFORMATION login{};
    const bool started = CreateProcessA(PLANORA_REMOTE_EXE, commandLine.data(), nullptr, nullptr, TRUE,
                                        DETACHED_PROCESS, nullptr, work_.c_str(), &startup, &login);
    CloseHandle(output);
    EXPECT_TRUE(started) << GetLastError();
    if (!started) return 99;
    DWORD status = 99;
    EXPECT_EQ(WaitForSingleObject(login.hProcess, 20'000), WAIT_OBJECT_0);
    GetExitCodeProcess(login.hProcess, &status);
    CloseHandle(login.hProcess);
    CloseHandle(login.hThread);
    // Written in text mode: "\r\n" ends each line.
    out = ReadText(file);
    std::erase(out, '\r');
    return status;
  }

  // Starts planora.exe with a schedule whose slot 12 has a name in the ANSI
  // code page (Windows-1252 here), and waits for its pipe's answer.
  void StartPlanora() {
    Schedule schedule;
    for (int slot : kRecordingSlots) schedule.Recording(slot).channel = "RAI1";
    schedule.Recording(12) = {true, "citt\xE0", TimeOfDay::FromHms(22, 55, 0), TimeOfDay::FromHms(23, 30, 0), "La 7"};
    Store(schedule, "");
    WriteWorkFile("canali.txt", "RAI1\r\nLa 7\r\n");
    Start();
    ASSERT_TRUE(WaitFor([&] { return TextOf(NameBox(12)) == "citt\xE0"; }, 20s));
  }

  PROCESS_INFORMATION remote_{};
  std::uint16_t port_ = 0;
  std::string secret_;
  std::string token_;
  std::string deviceFile_;
};

// A console program: cmd waits for it and shows its login line, and the
// Start menu's shortcut gets a console window that shows it (a GUI program
// would print into nothing).
TEST(PlanoraRemoteProgram, IsAConsoleProgram) {
  const std::string bytes = ReadText(PLANORA_REMOTE_EXE);
  ASSERT_GT(bytes.size(), sizeof(IMAGE_DOS_HEADER));
  IMAGE_DOS_HEADER dos{};
  std::memcpy(&dos, bytes.data(), sizeof dos);
  ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
  IMAGE_NT_HEADERS64 nt{};
  ASSERT_LE(static_cast<std::size_t>(dos.e_lfanew) + sizeof nt, bytes.size());
  std::memcpy(&nt, bytes.data() + dos.e_lfanew, sizeof nt);
  ASSERT_EQ(nt.Signature, IMAGE_NT_SIGNATURE);
  EXPECT_EQ(nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_CUI);
}

TEST_F(PlanoraRemoteWin32, ReadsAndAWriteThatStartsTheViewerAtItsSecond) {
  ASSERT_NO_FATAL_FAILURE(StartPlanora());
  ASSERT_NO_FATAL_FAILURE(StartRemote());
  ASSERT_NO_FATAL_FAILURE(LogIn());

  const Reply schedule = Ask("GET", "/api/schedule");
  ASSERT_EQ(schedule.status, 200) << schedule.body;
  const Json listed = schedule.Parsed();
  EXPECT_EQ(listed["running"], true);
  EXPECT_EQ(listed["channels"], (Json{"RAI1", "La 7"}));
  EXPECT_EQ(listed["slots"][11]["name"], "citt\xC3\xA0");  // UTF-8 on the network

  // A name that Windows-1252 cannot hold: refused, nothing changed.
  const Reply unheld = Ask("PUT", "/api/slots/3", R"({"armed": true, "name": "\u0100 film"})");
  EXPECT_EQ(unheld.status, 422) << unheld.body;
  EXPECT_EQ(unheld.Parsed()["error"], "'name' holds a character that this PC's code page (1252) cannot hold");
  EXPECT_EQ(TextOf(NameBox(3)), "auto");  // as it started
  // A bad time: the window's own message, nothing changed.
  const Reply badTime = Ask("PUT", "/api/slots/3", R"({"armed": true, "start": "25:00"})");
  EXPECT_EQ(badTime.status, 422) << badTime.body;
  EXPECT_EQ(badTime.Parsed()["error"], "'25:00' is not a valid time.");

  const TimeFormat format = ReadLocaleTimeFormat();
  const DateTime now = SystemClock().NowDateTime();
  const std::int64_t nowNs = UnixNanoseconds();
  const TimeOfDay base = Plus(now.time.WholeSecond(), 6);
  if (base.ms < 10'000 || base.ms > 86'380'000) GTEST_SKIP() << "too close to midnight";
  // The UTC second at which `base` begins (local and UTC seconds turn together).
  const std::int64_t baseNs =
      (nowNs / 1'000'000'000 + static_cast<std::int64_t>(base.ms - now.time.WholeSecond().ms) / 1000) * 1'000'000'000;

  const Json fields = {{"armed", true},
                       {"name", "perch\xC3\xA9"},
                       {"start", Typed(base)},
                       {"stop", Typed(Plus(base, 1))},
                       {"channel", "RAI1"}};
  const Reply set = Ask("PUT", "/api/slots/3", fields.dump());
  ASSERT_EQ(set.status, 200) << set.body;
  EXPECT_EQ(set.Parsed(), (Json{{"slot", 3},
                                {"kind", "record"},
                                {"repeat", "once"},
                                {"armed", true},
                                {"name", "perch\xC3\xA9"},
                                {"start", Typed(base)},
                                {"stop", Typed(Plus(base, 1))},
                                {"channel", "RAI1"}}));
  // In the window and the store in the code page, as typed there.
  EXPECT_EQ(TextOf(NameBox(3)), "perch\xE9");
  EXPECT_EQ(Stored("nomempg3"), "perch\xE9");

  ASSERT_TRUE(WaitFor([&] { return ReadText(root_ + "\\Vidmora.log").find("/StopRecord") != std::string::npos; }, 30s))
      << ReadText(root_ + "\\Vidmora.log");
  std::ifstream in(root_ + "\\Vidmora.log", std::ios::binary);
  std::string start;
  std::getline(in, start);
  // "<ns> <the viewer's command line>"
  const std::size_t blank = start.find(' ');
  ASSERT_NE(blank, std::string::npos) << start;
  const std::string stamp = RecordingStamp(format, {now.date, base});
  const std::string expected = "/Minimize /CH:\"RAI1\" /StartRecord:\"perch\xE9__" + stamp + ".mpg\"";
  EXPECT_TRUE(start.ends_with(" " + expected)) << start;
  const std::int64_t startedNs = std::stoll(start.substr(0, blank));
  EXPECT_GE(startedNs, baseNs) << start;
  EXPECT_LT(startedNs, baseNs + 1'000'000'000) << start;
}

TEST_F(PlanoraRemoteWin32, WithPlanoraNotRunningReadsComeFromTheStoreAndWritesAreRefused) {
  Schedule stored;
  stored.Recording(12) = {true, "citt\xE0", TimeOfDay::FromHms(22, 55, 0), TimeOfDay::FromHms(23, 30, 0), "La 7"};
  Store(stored, "");
  ASSERT_NO_FATAL_FAILURE(StartRemote());
  ASSERT_NO_FATAL_FAILURE(LogIn());
  const Reply schedule = Ask("GET", "/api/schedule");
  ASSERT_EQ(schedule.status, 200) << schedule.body;
  const Json listed = schedule.Parsed();
  EXPECT_EQ(listed["running"], false);
  EXPECT_EQ(listed["loadFailed"], false) << listed["message"];
  EXPECT_EQ(listed["slots"][11]["name"], "citt\xC3\xA0");

  const Reply set = Ask("PUT", "/api/slots/3", R"({"armed": true})");
  EXPECT_EQ(set.status, 503) << set.body;
  EXPECT_EQ(set.Parsed()["error"], "planora is not running: nothing is set");
  EXPECT_EQ(Stored("attivazione3"), "0");

  // The owner's session is kept in memory only: no device file for it.
  EXPECT_FALSE(fs::exists(deviceFile_));

  // A phone paired by its typed code reads the store too, and is kept in
  // %APPDATA%\planora by its name and a hash of its token alone.
  const Reply pairing = Ask("POST", "/api/pairing", "{}");
  ASSERT_EQ(pairing.status, 200) << pairing.body;
  const Json ticket = pairing.Parsed();
  EXPECT_TRUE(ticket["url"].get<std::string>().starts_with("http://")) << ticket["url"];
  EXPECT_NE(ticket["url"].get<std::string>().find(":" + std::to_string(port_) + "/pair#"), std::string::npos);
  const std::string owner = token_;
  token_.clear();
  const Reply phone =
      Ask("POST", "/api/session", Json{{"secret", ticket["code"]}, {"device", "kitchen tablet"}}.dump());
  ASSERT_EQ(phone.status, 200) << phone.body;
  const std::string token = phone.Parsed()["token"];
  token_ = token;
  EXPECT_EQ(Ask("GET", "/api/schedule").Parsed()["slots"][11]["name"], "citt\xC3\xA0");
  const std::string devices = ReadText(deviceFile_);
  EXPECT_NE(devices.find("kitchen tablet"), std::string::npos) << devices;
  EXPECT_EQ(devices.find(token), std::string::npos) << "the token itself is kept";
  EXPECT_FALSE(fs::exists(deviceFile_ + ".new"));
  token_ = owner;
}

// `planora-remote --login` asks the running server over the user's own
// pipe (made and owner-checked as planora's is) for a fresh line, which
// puts the first one out of force; with no server, it says so.
TEST_F(PlanoraRemoteWin32, LoginGivesAFreshLineOverTheUsersPipe) {
  ASSERT_NO_FATAL_FAILURE(StartRemote());
  std::string out;
  ASSERT_EQ(LoginAgain(out), 0U) << out;
  const std::string prefix = "http://127.0.0.1:" + std::to_string(port_) + "/#";
  ASSERT_TRUE(out.starts_with(prefix)) << out;
  ASSERT_EQ(out.find('\n'), out.size() - 1) << "one line alone: " << out;
  const std::string fresh = out.substr(prefix.size(), out.size() - prefix.size() - 1);
  EXPECT_EQ(fresh.size(), 43U) << ::testing::PrintToString(out);
  EXPECT_NE(fresh, secret_);
  EXPECT_EQ(Ask("POST", "/api/session", Json{{"secret", secret_}, {"device", ""}}.dump()).status, 401);
  ASSERT_NO_FATAL_FAILURE(LogIn(fresh));
  EXPECT_EQ(Ask("GET", "/api/devices").status, 200);

  TerminateProcess(remote_.hProcess, 99);
  WaitForSingleObject(remote_.hProcess, 10'000);
  EXPECT_EQ(LoginAgain(out), 1U);
  EXPECT_EQ(out, "planora-remote: no planora-remote runs for this user\n");
}

}  // namespace
}  // namespace planora::win32_test
