// planora-remote as a process, on loopback, with a plain HTTP client over a
// socket (every byte of a request as the test writes it) and the real
// planora offscreen with the fake viewer: the owner's login by the one-time
// secret, a phone paired by code whose write fires at its second, and the
// refusals that keep other pages and other programs out.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "file_bytes.h"
#include "locale_format.h"
#include "own_tmp_posix.h"
#include "planora_process.h"
#include "schedule_samples.h"
#include "system_clock.h"
#include "system_posix.h"
#include "times.h"
#include "xdg_open_stand_in.h"

namespace planora {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace std::chrono_literals;
using test::Plus;
using test::WaitUntil;

std::string Typed(TimeOfDay time) { return TimeText(TimeFormat{}, time); }

struct Reply {
  int status = 0;
  std::string head;  // the status line and the headers
  std::string body;
  bool connected = false;
  bool closed = false;   // the server closed the connection without being asked
  std::string received;  // every byte
  std::string Header(std::string_view name) const {
    const std::string key = "\r\n" + std::string(name) + ": ";
    const std::size_t at = head.find(key);
    if (at == std::string::npos) return "";
    const std::size_t from = at + key.size();
    return head.substr(from, head.find("\r\n", from) - from);
  }
  Json Parsed() const { return Json::parse(body, nullptr, false); }
};

// `text` (an IPv4 or an IPv6 address) and `port` as a socket's address.
sockaddr_storage SocketAddress(const std::string& text, std::uint16_t port, socklen_t& length) {
  sockaddr_storage storage{};
  if (text.find(':') != std::string::npos) {
    auto& address = reinterpret_cast<sockaddr_in6&>(storage);
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(port);
    EXPECT_EQ(::inet_pton(AF_INET6, text.c_str(), &address.sin6_addr), 1) << text;
    length = sizeof address;
  } else {
    auto& address = reinterpret_cast<sockaddr_in&>(storage);
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    EXPECT_EQ(::inet_pton(AF_INET, text.c_str(), &address.sin_addr), 1) << text;
    length = sizeof address;
  }
  return storage;
}

// Connects from the address `from` (any when empty) to `to`, writes
// `request` whole and reads until the server closes the connection or stays
// silent for `silence`. Not `connected` when no connection was made.
Reply ExchangeBetween(const std::string& from, const std::string& to, std::uint16_t port, const std::string& request,
                      std::chrono::milliseconds silence = 2s) {
  Reply reply;
  socklen_t length = 0;
  const sockaddr_storage address = SocketAddress(to, port, length);
  const int fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  EXPECT_NE(fd, -1);
  if (!from.empty()) {
    socklen_t sourceLength = 0;
    const sockaddr_storage source = SocketAddress(from, 0, sourceLength);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&source), sourceLength), 0) << from;
  }
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    ::close(fd);
    return reply;
  }
  reply.connected = true;
  std::size_t sent = 0;
  while (sent < request.size()) {
    const ssize_t wrote = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (wrote <= 0) break;  // the server may close before a large request is all sent
    sent += static_cast<std::size_t>(wrote);
  }
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(silence.count())) <= 0) break;
    char buffer[4096];
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) {
      reply.closed = true;
      break;
    }
    reply.received.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  const std::size_t end = reply.received.find("\r\n\r\n");
  if (end == std::string::npos) return reply;
  reply.head = reply.received.substr(0, end);
  reply.body = reply.received.substr(end + 4);
  if (reply.head.starts_with("HTTP/1.1 ")) reply.status = std::stoi(reply.head.substr(9, 3));
  return reply;
}

// ExchangeBetween with the server at 127.0.0.1, or at ::1 with `v6`; from
// the loopback address `from` (IPv4) when given: a peer of its own.
Reply Exchange(std::uint16_t port, const std::string& request, bool v6 = false, std::chrono::milliseconds silence = 2s,
               const std::string& from = "") {
  Reply reply = ExchangeBetween(from, v6 ? "::1" : "127.0.0.1", port, request, silence);
  if (!reply.connected) ADD_FAILURE() << "cannot connect";
  return reply;
}

// A port on loopback that nothing listens on now: the kernel's pick for a
// socket bound and closed at once. 0 when none could be had.
std::uint16_t FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                     ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  ::close(fd);
  return bound ? ntohs(address.sin_port) : 0;
}

// Runs `ip` (iproute2) with `args` in the calling thread's network
// namespace; its exit status, or -1 when it could not be started.
int RunIp(const std::vector<std::string>& args) {
  std::vector<std::string> words = {"ip"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, "ip", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) == -1 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class PlanoraRemote : public test::PlanoraProcessTest {
 protected:
  void TearDown() override {
    if (remote_ > 0) {
      kill(remote_, SIGKILL);
      waitpid(remote_, nullptr, 0);
    }
    PlanoraProcessTest::TearDown();
  }

  // Starts planora-remote on a free port and reads its one line; `args`
  // after the port's, `extra` into its environment as Spawn puts them.
  void StartRemote(const std::vector<std::string>& args = {"--no-browser"},
                   const std::vector<std::string>& extra = {}) {
    std::vector<std::string> all = {"--port", "0"};
    all.insert(all.end(), args.begin(), args.end());
    Spawn(remote_, extra, root_ / "remote-err.txt", all, root_ / "remote-out.txt", PLANORA_REMOTE_BINARY);
    ASSERT_TRUE(WaitUntil([&] { return StandardError(root_ / "remote-out.txt").ends_with("\n"); }))
        << StandardError(root_ / "remote-err.txt");
    const std::string line = StandardError(root_ / "remote-out.txt");
    const std::string prefix = "http://127.0.0.1:";
    ASSERT_TRUE(line.starts_with(prefix)) << line;
    const std::size_t slash = line.find("/#");
    ASSERT_NE(slash, std::string::npos) << line;
    port_ = static_cast<std::uint16_t>(std::stoi(line.substr(prefix.size(), slash - prefix.size())));
    secret_ = line.substr(slash + 2, line.size() - slash - 3);
    EXPECT_EQ(secret_.size(), 43U) << line;
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line alone";
  }

  std::string HostText() const { return "127.0.0.1:" + std::to_string(port_); }

  // `planora-remote --login --no-browser` with `extra` in its environment:
  // its exit status; what it printed goes to `out` and `err`.
  int LoginAgain(std::string& out, std::string& err, const std::vector<std::string>& extra = {}) {
    pid_t login = 0;
    Spawn(login, extra, root_ / "login-err.txt", {"--login", "--no-browser"}, root_ / "login-out.txt",
          PLANORA_REMOTE_BINARY);
    const int status = WaitForExit(login, 20s);
    out = StandardError(root_ / "login-out.txt");
    err = StandardError(root_ / "login-err.txt");
    return status;
  }

  // A request as our own page sends it: Host, Origin, X-Planora, JSON.
  std::string Raw(const std::string& method, const std::string& path, const std::string& body = "",
                  const std::string& token = "", const std::string& extra = "") const {
    std::string request = method + " " + path + " HTTP/1.1\r\nHost: " + HostText() + "\r\n";
    if (method != "GET" && method != "HEAD") {
      request += "Origin: http://" + HostText() + "\r\nX-Planora: 1\r\nContent-Type: application/json\r\n";
      request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    if (!token.empty()) request += "Authorization: Bearer " + token + "\r\n";
    return request + extra + "Connection: close\r\n\r\n" + body;
  }

  Reply Ask(const std::string& method, const std::string& path, const std::string& body = "",
            const std::string& token = "") const {
    return Exchange(port_, Raw(method, path, body, token));
  }

  // Logs in with `secret`; the session's token, which the answer carries
  // and no cookie does.
  std::string LogIn(const std::string& secret, const std::string& device) {
    const Reply reply = Ask("POST", "/api/session", Json{{"secret", secret}, {"device", device}}.dump());
    EXPECT_EQ(reply.status, 200) << reply.head << reply.body;
    EXPECT_EQ(reply.Header("Set-Cookie"), "") << reply.head;
    const Json answer = Json::parse(reply.body, nullptr, false);
    return answer.is_object() && answer.contains("token") ? answer["token"].get<std::string>() : std::string();
  }

  // The owner's session, then a phone paired by the typed code.
  std::string PairAPhone() {
    owner_ = LogIn(secret_, "");
    const Reply pairing = Ask("POST", "/api/pairing", "{}", owner_);
    EXPECT_EQ(pairing.status, 200) << pairing.body;
    const Json ticket = pairing.Parsed();
    EXPECT_TRUE(ticket["svg"].get<std::string>().starts_with("<svg"));
    EXPECT_NE(ticket["url"].get<std::string>().find(":" + std::to_string(port_) + "/pair#"), std::string::npos);
    return LogIn(ticket["code"].get<std::string>(), "living-room phone");
  }

  std::string Stored(std::string_view name) {
    return SqliteRegistry(RegistryPath()).ReadStoredText(kStoreKey, name, "(absent)");
  }

  void StartPlanora() {
    Schedule schedule;
    schedule.Recording(12) = {true, "news", test::At(22, 55), test::At(23, 30), "La 7"};
    Store(schedule, ReadLocaleTimeFormat("C"));
    Start();
    const std::string socket = Socket();
    ASSERT_TRUE(WaitUntil([&] { return test::FileExists(socket); }));
    ASSERT_TRUE(WaitUntil([&] { return !test::ReadBytesIfAny(root_ / "state" / "planora" / "next-wake").empty(); }));
  }

  pid_t remote_ = 0;
  std::uint16_t port_ = 0;
  std::string secret_;
  std::string owner_;
};

TEST_F(PlanoraRemote, APairedPhoneArmsSlot3AndTheViewerStartsAtItsSecond) {
  const TimeOfDay base = Plus(SystemClock().Now().WholeSecond(), 6);
  if (base.ms < 10'000 || base.ms > 86'380'000) GTEST_SKIP() << "too close to midnight";
  StartPlanora();
  StartRemote();
  const std::string phone = PairAPhone();

  const Reply schedule = Ask("GET", "/api/schedule", "", phone);
  ASSERT_EQ(schedule.status, 200) << schedule.body;
  EXPECT_EQ(schedule.Header("Content-Security-Policy"), "default-src 'self'");
  EXPECT_EQ(schedule.Header("X-Frame-Options"), "DENY");
  EXPECT_EQ(schedule.Header("Referrer-Policy"), "no-referrer");
  EXPECT_EQ(schedule.head.find("Access-Control-"), std::string::npos);
  const Json listed = schedule.Parsed();
  EXPECT_EQ(listed["running"], true);
  EXPECT_EQ(listed["channels"], (Json{"RAI1", "La 7"}));
  EXPECT_EQ(listed["slots"][11]["name"], "news");

  const Json fields = {
      {"armed", true}, {"name", "film"}, {"start", Typed(base)}, {"stop", Typed(Plus(base, 1))}, {"channel", "RAI1"}};
  const Reply set = Ask("PUT", "/api/slots/3", fields.dump(), phone);
  ASSERT_EQ(set.status, 200) << set.body;
  EXPECT_EQ(set.Parsed(), (Json{{"slot", 3},
                                {"kind", "record"},
                                {"repeat", "once"},
                                {"armed", true},
                                {"name", "film"},
                                {"start", Typed(base)},
                                {"stop", Typed(Plus(base, 1))},
                                {"channel", "RAI1"}}));
  EXPECT_EQ(Stored("nomempg3"), "film");
  // The history says who changed it, the fields in the order sent (the
  // test's JSON writes them sorted).
  EXPECT_NE(test::ReadBytes(HistoryPath())
                .find(" slot 3 set from \"living-room phone\": armed=\"yes\" channel=\"RAI1\" name=\"film\" start=\"" +
                      Typed(base) + "\" stop=\"" + Typed(Plus(base, 1)) + "\"\n"),
            std::string::npos)
      << test::ReadBytes(HistoryPath());

  ASSERT_TRUE(WaitUntil([&] { return test::ReadBytesIfAny(log_).find("/StopRecord") != std::string::npos; }));
  std::ifstream in(log_);
  std::string start;
  std::getline(in, start);
  // The line: the moment in ns since 1970, the pid, the program, its arguments.
  EXPECT_NE(start.find(" Vidmora.exe [/Minimize] [/CH:RAI1] [/StartRecord:film__"), std::string::npos) << start;
  EXPECT_TRUE(start.ends_with(".mpg]")) << start;
  const std::time_t startedAt = static_cast<std::time_t>(std::stoll(start.substr(0, start.find(' '))) / 1'000'000'000);
  std::tm local{};
  ASSERT_NE(localtime_r(&startedAt, &local), nullptr);
  EXPECT_EQ(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec, static_cast<int>(base.ms / 1000)) << start;

  // The phone is on the owner's list, and the device file is the user's alone.
  const Reply devices = Ask("GET", "/api/devices", "", owner_);
  ASSERT_EQ(devices.status, 200) << devices.body;
  EXPECT_EQ(devices.Parsed()[0]["name"], "living-room phone");
  struct stat status {};
  ASSERT_EQ(::stat((root_ / "config" / "planora" / "remote-devices").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600U);
  EXPECT_EQ(test::ReadBytes(root_ / "config" / "planora" / "remote-devices").find(phone.substr(16)), std::string::npos);
  // Not the phone's: the owner's routes.
  EXPECT_EQ(Ask("GET", "/api/devices", "", phone).status, 403);
  // Revoked, the phone is refused at once.
  EXPECT_EQ(Ask("DELETE", "/api/devices/" + devices.Parsed()[0]["id"].dump(), "", owner_).status, 200);
  EXPECT_EQ(Ask("GET", "/api/schedule", "", phone).status, 401);
}

TEST_F(PlanoraRemote, BadWritesAreRefusedWithTheWindowsMessageAndChangeNothing) {
  StartPlanora();
  StartRemote();
  const std::string phone = PairAPhone();
  const std::string before = test::ReadBytes(RegistryPath());

  const Reply runFile = Ask("PUT", "/api/slots/9", R"({"file": "/bin/sh"})", phone);
  EXPECT_EQ(runFile.status, 403) << runFile.body;
  EXPECT_EQ(runFile.Parsed()["error"], "A run file is not set from the network");
  const Reply badTime = Ask("PUT", "/api/slots/3", R"({"armed": true, "start": "25:00"})", phone);
  EXPECT_EQ(badTime.status, 422) << badTime.body;
  EXPECT_EQ(badTime.Parsed()["error"], "'25:00' is not a valid time.");
  const Reply channel = Ask("PUT", "/api/slots/3", R"({"channel": "Nowhere TV"})", phone);
  EXPECT_EQ(channel.status, 422) << channel.body;
  EXPECT_EQ(Ask("PUT", "/api/slots/7", R"({"name": "x"})", phone).status, 422);
  EXPECT_EQ(Ask("PUT", "/api/slots/3", R"({"armed": "yes"})", phone).status, 422);
  EXPECT_EQ(Ask("PUT", "/api/slots/3", "not json", phone).status, 400);
  EXPECT_EQ(test::ReadBytes(RegistryPath()), before);
  EXPECT_EQ(Ask("GET", "/api/schedule", "", phone).Parsed()["slots"][2]["armed"], false);
  // The action slots' time may be set.
  const Reply time = Ask("PUT", "/api/slots/9", R"({"armed": true, "time": "03:00"})", phone);
  EXPECT_EQ(time.status, 200) << time.body;
  EXPECT_EQ(time.Parsed()["start"], "03:00:00");
}

// Whatever another page or program may make a browser send: refused, and a
// refusal before the body closes the connection.
TEST_F(PlanoraRemote, RequestsThatOurPageDoesNotSendAreRefused) {
  StartRemote();
  const std::string owner = LogIn(secret_, "");
  const std::string put = R"({"armed": true})";
  const auto write = [&](const std::string& headers, const std::string& body = R"({"armed": true})") {
    return "PUT /api/slots/3 HTTP/1.1\r\nHost: " + HostText() + "\r\nAuthorization: Bearer " + owner + "\r\n" +
           headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  const std::string origin = "Origin: http://" + HostText() + "\r\n";
  const std::string mark = "X-Planora: 1\r\n";
  const std::string json = "Content-Type: application/json\r\n";
  struct Case {
    std::string what;
    std::string request;
    int status;
  };
  const Case cases[] = {
      {"no Origin", write(mark + json), 403},
      {"a foreign Origin", write("Origin: http://evil.example\r\n" + mark + json), 403},
      {"no X-Planora", write(origin + json), 403},
      {"a form body", write(origin + mark + "Content-Type: application/x-www-form-urlencoded\r\n", "armed=yes"), 403},
      {"a foreign Host",
       "GET /api/schedule HTTP/1.1\r\nHost: planora.example:" + std::to_string(port_) + "\r\nAuthorization: Bearer " +
           owner + "\r\n\r\n",
       421},
      {"no session", "GET /api/schedule HTTP/1.1\r\nHost: " + HostText() + "\r\n\r\n", 401},
      {"two Host headers",
       "GET /api/schedule HTTP/1.1\r\nHost: " + HostText() + "\r\nHost: planora.example\r\nAuthorization: Bearer " +
           owner + "\r\n\r\n",
       400},
      {"two Origin headers", write(origin + "Origin: http://evil.example\r\n" + mark + json), 400},
      {"a stolen token", "GET /api/schedule HTTP/1.1\r\nHost: " + HostText() + "\r\nAuthorization: Bearer x\r\n\r\n",
       401},
      // A cookie is never read: not even the session's own token in one.
      {"the token as a cookie",
       "GET /api/schedule HTTP/1.1\r\nHost: " + HostText() + "\r\nCookie: planora_session=" + owner + "\r\n\r\n", 401},
      {"two Authorization headers",
       "GET /api/schedule HTTP/1.1\r\nHost: " + HostText() + "\r\nAuthorization: Bearer " + owner +
           "\r\nAuthorization: Bearer x\r\n\r\n",
       400},
      {"Content-Length with Transfer-Encoding",
       "POST /api/session HTTP/1.1\r\nHost: " + HostText() + "\r\n" + origin + mark + json +
           "Content-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
       400},
      {"headers over 8 KiB",
       "GET /api/schedule HTTP/1.1\r\nHost: " + HostText() + "\r\nX-Filler: " + std::string(9000, 'x') + "\r\n\r\n",
       431},
      {"a body over 16 KiB", write(origin + mark + json, "{\"name\": \"" + std::string(17000, 'x') + "\"}"), 413},
  };
  for (const Case& c : cases) {
    const Reply reply = Exchange(port_, c.request);
    EXPECT_EQ(reply.status, c.status) << c.what << "\n" << reply.head << reply.body;
    EXPECT_TRUE(reply.closed) << c.what;
    EXPECT_EQ(reply.Header("X-Frame-Options"), "DENY") << c.what;
  }
  // IPv6 too, where the Host is the bracketed address it arrived on.
  const std::string v6Host = "[::1]:" + std::to_string(port_);
  EXPECT_EQ(Exchange(port_, "GET /api/schedule HTTP/1.1\r\nHost: " + v6Host + "\r\n\r\n", true).status, 401);
  EXPECT_EQ(Exchange(port_, "GET /api/schedule HTTP/1.1\r\nHost: " + HostText() + "\r\n\r\n", true).status, 421);
  // A request as our page sends it gets past them all (the store has nothing yet).
  EXPECT_EQ(Exchange(port_, write(origin + mark + json)).status, 503);
  // The one-time secret counts once.
  EXPECT_EQ(Ask("POST", "/api/session", Json{{"secret", secret_}}.dump()).status, 401);
}

// A connection past the limit (32, kConnectionLimit) is closed at once; one
// that goes makes room.
TEST_F(PlanoraRemote, ConnectionsAreBounded) {
  StartRemote();
  const auto open = [&] {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port_);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return fd;
  };
  // Whether the server closed `fd` within a second, without a byte.
  const auto closedByServer = [](int fd) {
    pollfd ready{fd, POLLIN, 0};
    char byte = 0;
    return ::poll(&ready, 1, 1000) == 1 && ::recv(fd, &byte, 1, 0) == 0;
  };
  std::vector<int> idle;
  for (std::size_t i = 0; i < 32; ++i) idle.push_back(open());
  std::this_thread::sleep_for(300ms);  // all accepted
  const int extra = open();
  EXPECT_TRUE(closedByServer(extra));
  ::close(extra);
  EXPECT_FALSE(closedByServer(idle[0]));  // the idle ones wait for their deadline
  ::close(idle[0]);
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(Exchange(port_, "GET /api/schedule HTTP/1.1\r\nHost: " + HostText() + "\r\n\r\n").status, 401);
  for (std::size_t i = 1; i < idle.size(); ++i) ::close(idle[i]);
}

// A real connection over a link from another network namespace (a veth
// pair): peers of the home network (10.x, 192.168.x, IPv6 unique-local) are
// answered, while those of 203.0.113.0/24, of a VPN mesh that nobody named
// (100.64.0.0/10) and of the IPv6 Internet are closed without a byte; the
// mesh is answered where the user named it (--allow), and only it. The
// test's process takes a network namespace of its own, so the machine's
// network is left as it is. Only as root, where namespaces can be made.
TEST_F(PlanoraRemote, PeersFromOutsideTheHomeNetworkAreClosedOnARealLink) {
  if (::geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
  if (::unshare(CLONE_NEWNET) != 0) GTEST_SKIP() << "no network namespace: " << std::strerror(errno);
  const int lo = RunIp({"link", "set", "lo", "up"});
  if (lo == -1) GTEST_SKIP() << "ip (iproute2) is not installed";
  ASSERT_EQ(lo, 0);
  StartRemote();
  // The user's own session and a phone's, made on the PC: from the far end
  // of the link, the phone's opens, the owner's nothing.
  const std::string phone = PairAPhone();

  // A second planora-remote to which the user named the VPN mesh's range.
  pid_t named = 0;
  struct Ender {
    pid_t& pid;
    ~Ender() {
      if (pid <= 0) return;
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } ender{named};
  Spawn(named, {}, root_ / "named-err.txt", {"--port", "0", "--no-browser", "--allow", "100.64.0.0/10"},
        root_ / "named-out.txt", PLANORA_REMOTE_BINARY);
  ASSERT_TRUE(WaitUntil([&] { return StandardError(root_ / "named-out.txt").ends_with("\n"); }));
  const std::string line = StandardError(root_ / "named-out.txt");
  const std::uint16_t namedPort = static_cast<std::uint16_t>(std::stoi(line.substr(line.rfind(':') + 1)));

  struct Case {
    std::string peer;
    std::string server;
    bool toNamed;  // to the planora-remote started with --allow 100.64.0.0/10
    bool answered;
  };
  const Case cases[] = {
      {"10.213.7.2", "10.213.7.1", false, true},      {"192.168.213.2", "192.168.213.1", false, true},
      {"fd21:3::2", "fd21:3::1", false, true},        {"203.0.113.2", "203.0.113.1", false, false},
      {"100.64.213.2", "100.64.213.1", false, false}, {"2001:db8:21::2", "2001:db8:21::1", false, false},
      {"100.64.213.2", "100.64.213.1", true, true},   {"203.0.113.2", "203.0.113.1", true, false},
      {"10.213.7.2", "10.213.7.1", true, true},
  };
  // Each address once, on its side of the link.
  const auto addresses = [&](bool peer) {
    std::vector<std::string> all;
    for (const Case& c : cases) {
      const std::string& address = peer ? c.peer : c.server;
      if (std::find(all.begin(), all.end(), address) == all.end()) all.push_back(address);
    }
    return all;
  };
  const auto add = [](const std::string& address, const std::string& device) {
    return address.find(':') != std::string::npos
               ? RunIp({"-6", "address", "add", address + "/64", "dev", device, "nodad"})
               : RunIp({"address", "add", address + "/24", "dev", device});
  };
  // The peers: a thread in a network namespace of its own, at the far end
  // of the link, with an address of each case.
  std::promise<pid_t> peerThread;
  std::promise<bool> linked;
  std::vector<Reply> replies(std::size(cases));
  // With the owner's token: the schedule, the devices, a new pairing; then
  // the phone's.
  std::vector<Reply> withTokens(4);
  std::string peerFailure;
  std::thread peers([&] {
    if (::unshare(CLONE_NEWNET) != 0) {
      peerThread.set_value(-1);
      return;
    }
    peerThread.set_value(static_cast<pid_t>(::syscall(SYS_gettid)));
    if (!linked.get_future().get()) return;
    for (const std::string& address : addresses(true)) {
      if (add(address, "pv1") != 0) {
        peerFailure = "cannot give pv1 " + address;
        return;
      }
    }
    if (RunIp({"link", "set", "pv1", "up"}) != 0) {
      peerFailure = "cannot bring pv1 up";
      return;
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      const bool v6 = c.server.find(':') != std::string::npos;
      const std::uint16_t port = c.toNamed ? namedPort : port_;
      const std::string host = (v6 ? "[" + c.server + "]" : c.server) + ":" + std::to_string(port);
      const std::string request = "GET /api/schedule HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
      // The link may take a moment to carry its first packets.
      for (int attempt = 0; attempt < 50; ++attempt) {
        replies[i] = ExchangeBetween(c.peer, c.server, port, request);
        if (replies[i].connected) break;
        std::this_thread::sleep_for(100ms);
      }
    }
    const std::string host = "10.213.7.1:" + std::to_string(port_);
    const auto get = [&](const std::string& path, const std::string& token) {
      return "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\nAuthorization: Bearer " + token + "\r\n\r\n";
    };
    const std::string pair = "POST /api/pairing HTTP/1.1\r\nHost: " + host + "\r\nOrigin: http://" + host +
                             "\r\nX-Planora: 1\r\nContent-Type: application/json\r\nAuthorization: Bearer " + owner_ +
                             "\r\nContent-Length: 2\r\n\r\n{}";
    const std::string asked[] = {get("/api/schedule", owner_), get("/api/devices", owner_), pair,
                                 get("/api/schedule", phone)};
    for (std::size_t i = 0; i < std::size(asked); ++i)
      withTokens[i] = ExchangeBetween("10.213.7.2", "10.213.7.1", port_, asked[i]);
  });
  const pid_t peer = peerThread.get_future().get();
  if (peer == -1) {
    peers.join();
    GTEST_SKIP() << "no second network namespace";
  }
  if (RunIp({"link", "add", "pv0", "type", "veth", "peer", "name", "pv1", "netns", std::to_string(peer)}) != 0) {
    linked.set_value(false);
    peers.join();
    GTEST_SKIP() << "no veth pair can be made";
  }
  for (const std::string& address : addresses(false)) EXPECT_EQ(add(address, "pv0"), 0) << address;
  EXPECT_EQ(RunIp({"link", "set", "pv0", "up"}), 0);
  linked.set_value(true);
  peers.join();
  ASSERT_EQ(peerFailure, "");

  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const Reply& reply = replies[i];
    const std::string what = c.peer + (c.toNamed ? " with --allow" : "");
    EXPECT_TRUE(reply.connected) << what;
    if (c.answered) {
      EXPECT_EQ(reply.status, 401) << what << ": " << reply.received;
    } else {
      EXPECT_TRUE(reply.closed) << what;
      EXPECT_EQ(reply.received, "") << what;
    }
  }
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(withTokens[i].status, 401) << i << ": " << withTokens[i].received;
  EXPECT_TRUE(withTokens[3].connected);
  EXPECT_NE(withTokens[3].status, 401) << "the phone's gets past the session: " << withTokens[3].received;
  // On the PC, the owner's token still serves.
  EXPECT_EQ(Ask("GET", "/api/devices", "", owner_).status, 200);
}

// A pairing lets one device in, once, by its code or its QR code's secret;
// five wrong codes close it (from five addresses, none of which the pause
// after failed logins slows) until the user opens a new one.
TEST_F(PlanoraRemote, APairingLetsOneDeviceInOnceAndFiveWrongCodesCloseIt) {
  StartRemote();
  owner_ = LogIn(secret_, "");
  const auto pair = [&] {
    const Reply pairing = Ask("POST", "/api/pairing", "{}", owner_);
    EXPECT_EQ(pairing.status, 200) << pairing.body;
    return pairing.Parsed();
  };
  // The code, or the secret, as a device at `from` offers it.
  const auto offer = [&](const std::string& secret, const std::string& from) {
    return Exchange(port_, Raw("POST", "/api/session", Json{{"secret", secret}, {"device", "phone"}}.dump()), false, 2s,
                    from);
  };
  const auto secretOf = [](const Json& ticket) {
    const std::string url = ticket["url"];
    return url.substr(url.find('#') + 1);
  };

  const Json first = pair();
  const Reply paired = offer(first["code"], "127.0.0.2");
  EXPECT_EQ(paired.status, 200) << paired.body;
  EXPECT_EQ(offer(first["code"], "127.0.0.3").status, 401) << "a code counts once";
  EXPECT_EQ(offer(secretOf(first), "127.0.0.4").status, 401) << "and its secret with it";

  const Json second = pair();
  const Json third = pair();
  // A new pairing ends the one before, whose code is now a wrong one.
  EXPECT_EQ(offer(second["code"], "127.0.0.5").status, 401);
  std::string wrong = third["code"];
  wrong.back() = wrong.back() == 'Z' ? 'Y' : 'Z';
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(offer(wrong, "127.0.0." + std::to_string(10 + i)).status, 401);  // with the one before: five
  }
  const Reply closed = offer(third["code"], "127.0.0.20");
  EXPECT_EQ(closed.status, 401) << "closed by five wrong codes";
  EXPECT_EQ(offer(secretOf(third), "127.0.0.21").status, 401);

  const Json reopened = pair();
  const Reply again = offer(reopened["code"], "127.0.0.22");
  EXPECT_EQ(again.status, 200) << again.body;
  const Reply devices = Ask("GET", "/api/devices", "", owner_);
  EXPECT_EQ(devices.Parsed().size(), 2U) << devices.body;
}

// After three failed logins an address waits a second before it is heard
// again, even with the right code, and twice as long after its next
// failure; another address is heard meanwhile.
TEST_F(PlanoraRemote, FailedLoginsArePausedPerAddress) {
  StartRemote();
  owner_ = LogIn(secret_, "");
  const Reply pairing = Ask("POST", "/api/pairing", "{}", owner_);
  ASSERT_EQ(pairing.status, 200) << pairing.body;
  const std::string code = pairing.Parsed()["code"];
  const auto offer = [&](const std::string& secret, const std::string& from) {
    return Exchange(port_, Raw("POST", "/api/session", Json{{"secret", secret}, {"device", "phone"}}.dump()), false, 2s,
                    from);
  };
  const std::string guesser = "127.0.0.30";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(offer("guess" + std::to_string(i), guesser).status, 401) << i;
  const Reply paused = offer(code, guesser);
  EXPECT_EQ(paused.status, 429) << paused.body;
  EXPECT_EQ(paused.Header("Retry-After"), "1");
  EXPECT_EQ(paused.Parsed()["error"], "Too many failed logins: wait");

  std::this_thread::sleep_for(1100ms);
  EXPECT_EQ(offer("guess3", guesser).status, 401);  // heard again, and wrong
  const Reply longer = offer(code, guesser);
  EXPECT_EQ(longer.status, 429);
  EXPECT_EQ(longer.Header("Retry-After"), "2");

  // The pauses of one address are not another's; the code still counts.
  const Reply other = offer(code, "127.0.0.31");
  EXPECT_EQ(other.status, 200) << other.body;
}

// A hung planora (stopped) holds up the requests that wait for it, and
// nothing else: meanwhile a login, the owner's routes and a refusal are
// answered; a bounded number (8, kRelayWaitingLimit) waits behind the one in
// hand, and the next is refused at once; once planora goes on, each waiting
// request gets its answer.
TEST_F(PlanoraRemote, AHungPlanoraHoldsUpOnlyTheRequestsThatWaitForIt) {
  StartPlanora();
  StartRemote();
  owner_ = LogIn(secret_, "");
  ASSERT_EQ(kill(pid_, SIGSTOP), 0);
  std::atomic<int> answered = 0;
  std::vector<Reply> waited(9);
  std::vector<std::thread> waiting;
  const auto wait = [&](std::size_t i, const std::string& request) {
    waiting.emplace_back([&, i, request] {
      waited[i] = Exchange(port_, request, false, 20s);
      ++answered;
    });
  };
  wait(0, Raw("PUT", "/api/slots/3", R"({"name": "film"})", owner_));
  std::this_thread::sleep_for(500ms);  // in the relay's hands

  const Reply pairing = Ask("POST", "/api/pairing", "{}", owner_);
  EXPECT_EQ(pairing.status, 200) << pairing.body;
  const std::string phone = LogIn(pairing.Parsed()["code"].get<std::string>(), "living-room phone");
  EXPECT_EQ(Ask("GET", "/api/devices", "", owner_).status, 200);
  EXPECT_EQ(Ask("GET", "/api/schedule").status, 401);
  EXPECT_EQ(Exchange(port_, "GET /api/schedule HTTP/1.1\r\nHost: planora.example\r\n\r\n").status, 421);
  EXPECT_EQ(answered, 0) << "the write was answered while planora was stopped";

  for (std::size_t i = 1; i < waited.size(); ++i) wait(i, Raw("GET", "/api/schedule", "", phone));
  std::this_thread::sleep_for(1s);  // all waiting
  const Reply refused = Ask("GET", "/api/schedule", "", phone);
  EXPECT_EQ(refused.status, 503) << refused.body;
  EXPECT_EQ(refused.Header("Retry-After"), "5");
  EXPECT_TRUE(refused.closed);
  EXPECT_EQ(answered, 0);

  ASSERT_EQ(kill(pid_, SIGCONT), 0);
  for (std::thread& thread : waiting) thread.join();
  EXPECT_EQ(waited[0].status, 200) << waited[0].body;
  EXPECT_EQ(waited[0].Parsed()["name"], "film");
  for (std::size_t i = 1; i < waited.size(); ++i) {
    EXPECT_EQ(waited[i].status, 200) << i << ": " << waited[i].body;
    EXPECT_EQ(waited[i].Parsed()["slots"][2]["name"], "film") << i;
  }
}

// Without --no-browser, the one-time URL opens in the default browser
// through a file that only the user can read: xdg-open (a stand-in first on
// PATH) is given the file's name, never the secret, and what it prints
// stays off the user's line. The file goes when planora-remote ends.
TEST_F(PlanoraRemote, TheBrowserOpensTheOneTimeUrlThroughAFileForTheUserAlone) {
  const fs::path log = root_ / "xdg-open";
  remote::test::WriteXdgOpenStandIn(root_ / "bin", log);
  const char* path = std::getenv("PATH");
  StartRemote({}, {"PATH=" + (root_ / "bin").string() + ":" + (path != nullptr ? path : "/usr/bin:/bin")});
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(log / "args"); })) << StandardError(root_ / "remote-err.txt");
  const std::string args = test::ReadBytes(log / "args");
  const fs::path file = args.substr(0, args.size() - 1);
  EXPECT_EQ(args, file.string() + "\n") << "the file's name alone";
  EXPECT_EQ(args.find(secret_), std::string::npos);
  EXPECT_EQ(file.parent_path(), runtime_ / "planora");
  EXPECT_EQ(test::ReadBytes(log / "mode"), "600\n");
  const std::string url = "http://127.0.0.1:" + std::to_string(port_) + "/#" + secret_;
  const std::string page = test::ReadBytes(log / "page");
  EXPECT_NE(page.find("<meta http-equiv=\"refresh\" content=\"0; url=" + url + "\">"), std::string::npos) << page;
  EXPECT_NE(page.find("<a href=\"" + url + "\">"), std::string::npos) << page;
  // planora-remote ignores SIGPIPE; the browser it starts must not inherit that.
  const std::uint64_t ignored = std::stoull(test::ReadBytes(log / "ignored"), nullptr, 16);
  EXPECT_EQ(ignored & (std::uint64_t{1} << (SIGPIPE - 1)), 0u) << std::hex << ignored;
  std::this_thread::sleep_for(200ms);  // anything that the stand-in printed has come
  EXPECT_EQ(StandardError(root_ / "remote-out.txt"), url + "\n");
  EXPECT_EQ(StandardError(root_ / "remote-err.txt"), "");
  // The page's secret lets the browser in, once.
  EXPECT_EQ(LogIn(secret_, "").size(), 43U);

  EXPECT_TRUE(fs::exists(file));
  ASSERT_EQ(kill(remote_, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(remote_, 10s), 0);
  EXPECT_FALSE(fs::exists(file));
}

// Standard output into a pipe whose reader has gone (a terminal's
// `planora-remote | tee log` whose tee ended): the login line is lost, the
// server says so on standard error and serves on. A usage that cannot be
// written is a failure: exit status 1.
TEST_F(PlanoraRemote, ALoginLineThatCannotBeWrittenIsToldAndTheServerServesOn) {
  const test::ClosedPipe closed;
  ASSERT_GE(closed.WriteEnd(), 0);
  pid_t help = 0;
  Spawn(help, {}, root_ / "help-err.txt", {"--help"}, closed, PLANORA_REMOTE_BINARY);
  EXPECT_EQ(WaitForExit(help, 20s), 1) << "128 + 13: ended by SIGPIPE";

  port_ = FreePort();
  ASSERT_NE(port_, 0);
  Spawn(remote_, {}, root_ / "remote-err.txt", {"--port", std::to_string(port_), "--no-browser"}, closed,
        PLANORA_REMOTE_BINARY);
  const fs::path said = root_ / "remote-err.txt";
  ASSERT_TRUE(WaitUntil([&] { return StandardError(said).ends_with("\n"); })) << "ended: " << WaitForExit(remote_, 1s);
  EXPECT_EQ(StandardError(said), "planora-remote: cannot write the login line: Broken pipe\n");
  EXPECT_EQ(Ask("GET", "/").status, 200);
  int status = 0;
  EXPECT_EQ(waitpid(remote_, &status, WNOHANG), 0) << "ended with status " << status;
}

// `planora-remote --login` asks the running server, over a socket in the
// user's private folder, for a fresh one-time line, printed alone; the line
// printed at start is out of force from then on. With no server running it
// says so.
TEST_F(PlanoraRemote, LoginGivesAFreshLineFromTheRunningServer) {
  StartRemote();
  std::string out, err;
  ASSERT_EQ(LoginAgain(out, err), 0) << err;
  EXPECT_EQ(err, "");
  const std::string prefix = "http://127.0.0.1:" + std::to_string(port_) + "/#";
  ASSERT_TRUE(out.starts_with(prefix)) << out;
  ASSERT_EQ(out.find('\n'), out.size() - 1) << "one line alone";
  const std::string fresh = out.substr(prefix.size(), out.size() - prefix.size() - 1);
  EXPECT_EQ(fresh.size(), 43U);
  EXPECT_NE(fresh, secret_);
  EXPECT_EQ(test::Mode((runtime_ / "planora").string()) & 0777, 0700U);
  EXPECT_TRUE(test::FileExists((runtime_ / "planora" / "remote.socket").string()));

  EXPECT_EQ(Ask("POST", "/api/session", Json{{"secret", secret_}}.dump()).status, 401);  // replaced
  const std::string owner = LogIn(fresh, "");
  EXPECT_EQ(Ask("GET", "/api/devices", "", owner).status, 200);
  EXPECT_EQ(Ask("POST", "/api/session", Json{{"secret", fresh}}.dump()).status, 401);  // once
  // A second server of the same user serves on, without the channel.
  pid_t second = 0;
  Spawn(second, {}, root_ / "second-err.txt", {"--port", "0", "--no-browser"}, root_ / "second-out.txt",
        PLANORA_REMOTE_BINARY);
  EXPECT_TRUE(WaitUntil([&] { return StandardError(root_ / "second-err.txt").ends_with("\n"); }));
  EXPECT_EQ(StandardError(root_ / "second-err.txt"),
            "planora-remote: no --login: another planora-remote answers --login for this user\n");
  kill(second, SIGTERM);
  EXPECT_EQ(WaitForExit(second, 10s), 0);
  ASSERT_EQ(LoginAgain(out, err), 0) << err;
  EXPECT_TRUE(out.starts_with(prefix)) << out;

  ASSERT_EQ(kill(remote_, SIGTERM), 0);
  EXPECT_EQ(WaitForExit(remote_, 10s), 0);
  EXPECT_EQ(LoginAgain(out, err), 1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "planora-remote: no planora-remote runs for this user\n");
}

// From another session of the user (an ssh session without the desktop's
// XDG_RUNTIME_DIR, or the other way round), --login finds the server where
// a planora command line finds planora.
TEST_F(PlanoraRemote, LoginFromAnotherSessionFindsTheServer) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace";
  pid_t login = 0;
  test::OwnTmp tmp(root_, {&remote_, &login});
  if (!tmp.made()) GTEST_SKIP() << "no mount namespace of the test's own";
  StartRemote({"--no-browser"}, {"XDG_RUNTIME_DIR"});
  const std::string inTmp = "/tmp/planora-" + std::to_string(::geteuid());
  EXPECT_TRUE(test::FileExists(inTmp + "/remote.socket"));
  std::string out, err;
  ASSERT_EQ(LoginAgain(out, err), 0) << err;  // with XDG_RUNTIME_DIR
  EXPECT_TRUE(out.starts_with("http://127.0.0.1:" + std::to_string(port_) + "/#")) << out;
  ASSERT_EQ(LoginAgain(out, err, {"XDG_RUNTIME_DIR"}), 0) << err;
  EXPECT_TRUE(out.starts_with("http://127.0.0.1:" + std::to_string(port_) + "/#")) << out;
}

TEST_F(PlanoraRemote, WithNoCopyRunningReadsComeFromTheStoreAndWritesAreRefused) {
  Schedule schedule;
  schedule.Recording(12) = {true, "news", test::At(22, 55), test::At(23, 30), "La 7"};
  Store(schedule, ReadLocaleTimeFormat("C"));
  StartRemote();
  const std::string owner = LogIn(secret_, "");
  const Reply read = Ask("GET", "/api/schedule", "", owner);
  ASSERT_EQ(read.status, 200) << read.body;
  EXPECT_EQ(read.Parsed()["running"], false);
  EXPECT_EQ(read.Parsed()["slots"][11]["name"], "news");
  // HEAD: GET's length, no body.
  const Reply head = Ask("HEAD", "/api/schedule", "", owner);
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.body, "");
  EXPECT_GT(std::stoi(head.Header("Content-Length")), 100) << head.head;
  const std::string before = test::ReadBytes(RegistryPath());
  const Reply write = Ask("PUT", "/api/slots/3", R"({"armed": true})", owner);
  EXPECT_EQ(write.status, 503) << write.body;
  EXPECT_EQ(write.Parsed()["error"], "planora is not running: nothing is set");
  EXPECT_EQ(test::ReadBytes(RegistryPath()), before);
  // The read held the store's lock only while it read: planora starts.
  Start();
  const std::string socket = Socket();
  EXPECT_TRUE(WaitUntil([&] { return test::FileExists(socket); }));
  EXPECT_EQ(Ask("GET", "/api/schedule", "", owner).Parsed()["running"], true);
}

}  // namespace
}  // namespace planora
