// planora-remote as a process, on loopback, with a plain HTTP client over a
// socket (every byte of a request as the test writes it) and the real
// planora offscreen with the fake viewer: the owner's login by the one-time
// secret, a phone paired by code whose write fires at its second, and the
// refusals that keep other pages and other programs out.
#include <arpa/inet.h>
#include <fcntl.h>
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
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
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

// Moves the calling thread (the test's, and the processes it starts from
// then on) into a network namespace of its own with loopback up: "" when it
// did, else why not (root, unshare or ip missing).
std::string IntoNetworkOfItsOwn() {
  if (::geteuid() != 0) return "network namespaces need root";
  if (::unshare(CLONE_NEWNET) != 0) return std::string("no network namespace: ") + std::strerror(errno);
  const int lo = RunIp({"link", "set", "lo", "up"});
  if (lo == -1) return "ip (iproute2) is not installed";
  return lo == 0 ? "" : "cannot bring lo up";
}

// Runs what it is given in the calling thread's first network namespace,
// then goes back: the user's own requests, from the PC, amid a LAN peer's.
using AtHome = std::function<void(const std::function<void()>&)>;

// Runs `work` on a thread in a second network namespace, linked to the
// calling thread's (IntoNetworkOfItsOwn) by a veth pair: here `server` on
// pv0, there each of `peers` on pv1, every address of a /24 (IPv4) or a
// /64 (IPv6). "" when `work` ran, else why not.
std::string FromLanPeers(const std::string& server, const std::vector<std::string>& peers,
                         const std::function<void(const AtHome&)>& work) {
  const int home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
  if (home == -1) return "cannot open this thread's network namespace";
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closeHome{home};
  const auto add = [](const std::string& address, const std::string& device) {
    return address.find(':') != std::string::npos
               ? RunIp({"-6", "address", "add", address + "/64", "dev", device, "nodad"})
               : RunIp({"address", "add", address + "/24", "dev", device});
  };
  std::promise<pid_t> peerThread;
  std::promise<bool> linked;
  std::string failure;
  std::thread thread([&] {
    if (::unshare(CLONE_NEWNET) != 0) {
      peerThread.set_value(-1);
      return;
    }
    peerThread.set_value(static_cast<pid_t>(::syscall(SYS_gettid)));
    if (!linked.get_future().get()) return;
    for (const std::string& address : peers) {
      if (add(address, "pv1") != 0) {
        failure = "cannot give pv1 " + address;
        return;
      }
    }
    if (RunIp({"link", "set", "pv1", "up"}) != 0) {
      failure = "cannot bring pv1 up";
      return;
    }
    const int away = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const AtHome atHome = [&](const std::function<void()>& step) {
      EXPECT_EQ(::setns(home, CLONE_NEWNET), 0) << std::strerror(errno);
      step();
      EXPECT_EQ(::setns(away, CLONE_NEWNET), 0) << std::strerror(errno);
    };
    work(atHome);
    ::close(away);
  });
  const pid_t peer = peerThread.get_future().get();
  if (peer == -1) {
    thread.join();
    return "no second network namespace";
  }
  if (RunIp({"link", "add", "pv0", "type", "veth", "peer", "name", "pv1", "netns", std::to_string(peer)}) != 0) {
    linked.set_value(false);
    thread.join();
    return "no veth pair can be made";
  }
  const bool up = add(server, "pv0") == 0 && RunIp({"link", "set", "pv0", "up"}) == 0;
  linked.set_value(up);
  thread.join();
  return up ? failure : "cannot bring pv0 up with " + server;
}

// ExchangeBetween, tried again while the link that carries it comes up.
Reply ExchangeOnNewLink(const std::string& from, const std::string& to, std::uint16_t port,
                        const std::string& request) {
  Reply reply;
  for (int attempt = 0; attempt < 50 && !reply.connected; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(100ms);
    reply = ExchangeBetween(from, to, port, request);
  }
  return reply;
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
                .find(" slot 3 set from phone 1 \"living-room phone\": armed=\"yes\" channel=\"RAI1\" name=\"film\" "
                      "start=\"" +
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
  std::this_thread::sleep_for(1s);  // within the pace of writes: five a second
  EXPECT_EQ(Ask("PUT", "/api/slots/3", R"({"armed": "yes"})", phone).status, 422);
  EXPECT_EQ(Ask("PUT", "/api/slots/3", "not json", phone).status, 400);
  EXPECT_EQ(test::ReadBytes(RegistryPath()), before);
  EXPECT_EQ(Ask("GET", "/api/schedule", "", phone).Parsed()["slots"][2]["armed"], false);
  // The action slots' time may be set.
  const Reply time = Ask("PUT", "/api/slots/9", R"({"armed": true, "time": "03:00"})", phone);
  EXPECT_EQ(time.status, 200) << time.body;
  EXPECT_EQ(time.Parsed()["start"], "03:00:00");
}

// A name or a channel becomes part of the viewer's file name and of the
// lines that the window and the history show: every control character, C1
// control and bidirectional control is refused before planora hears of it,
// and a time that holds one is quoted escaped in planora's own message.
TEST_F(PlanoraRemote, ControlCharactersInNamesAndChannelsAreRefusedAndChangeNothing) {
  StartPlanora();
  StartRemote();
  const std::string phone = PairAPhone();
  const std::string before = test::ReadBytes(RegistryPath());
  const std::string history = test::ReadBytes(HistoryPath());
  // Every write counts in the pace of a session's writes: past it, wait as told.
  const auto put = [&](const std::string& path, const std::string& json) {
    for (;;) {
      const Reply reply = Ask("PUT", path, json, phone);
      if (reply.status != 429) return reply;
      std::this_thread::sleep_for(std::chrono::seconds(std::stoi(reply.Header("Retry-After"))));
    }
  };

  // As JSON escapes them: NUL, BEL, tab, ESC, unit separator, DEL, C1 (NEL,
  // CSI, APC), the marks, an embedding, the right-to-left override, isolates.
  const std::string refused[] = {"\\u0000", "\\u0007", "\\t",     "\\u001b", "\\u001f", "\\u007f", "\\u0085", "\\u009b",
                                 "\\u009f", "\\u200e", "\\u200f", "\\u202a", "\\u202e", "\\u2066", "\\u2069"};
  for (const std::string& character : refused) {
    for (const std::string field : {"name", "channel"}) {
      const std::string body = "{\"armed\": true, \"" + field + "\": \"RAI" + character + "1\"}";
      const Reply reply = put("/api/slots/3", body);
      EXPECT_EQ(reply.status, 422) << body << ": " << reply.body;
      const std::string expected = character == "\\t" ? "'" + field + "' holds a tab or a line break"
                                                      : "'" + field + "' holds a control character";
      EXPECT_EQ(reply.Parsed()["error"], expected) << body;
    }
  }
  // Bytes that are not UTF-8 (an overlong NUL) are not JSON text.
  EXPECT_EQ(put("/api/slots/3",
                "{\"name\": \"a\xC0\x80"
                "b\"}")
                .status,
            400);
  EXPECT_EQ(test::ReadBytes(RegistryPath()), before);
  EXPECT_EQ(test::ReadBytes(HistoryPath()), history);
  EXPECT_EQ(Ask("GET", "/api/schedule", "", phone).Parsed()["slots"][2]["armed"], false);

  const Reply badTime = put("/api/slots/3", R"({"start": "12:00\u0000"})");
  EXPECT_EQ(badTime.status, 422) << badTime.body;
  EXPECT_EQ(badTime.Parsed()["error"], "'12:00\\x00' is not a valid time.");
  EXPECT_EQ(test::ReadBytes(RegistryPath()), before);

  // Their neighbours are names: a no-break space, a zero-width joiner, a
  // superscript zero, accented letters.
  const Reply named = put("/api/slots/3", R"({"name": "l'et\u00e0\u00a0\u00e8\u200d\u2070"})");
  ASSERT_EQ(named.status, 200) << named.body;
  EXPECT_EQ(named.Parsed()["name"], "l'et\u00e0\u00a0\u00e8\u200d\u2070");

  // A device's own name is taken all the same, its controls made spaces.
  const Reply pairing = Ask("POST", "/api/pairing", "{}", owner_);
  ASSERT_EQ(pairing.status, 200) << pairing.body;
  LogIn(pairing.Parsed()["code"].get<std::string>(), "\u202ekitchen\u2066 tablet\u0085");
  const Json devices = Ask("GET", "/api/devices", "", owner_).Parsed();
  ASSERT_EQ(devices.size(), 2U) << devices.dump();
  EXPECT_EQ(devices[1]["name"], " kitchen  tablet ");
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

// At its share (16, kPeerConnectionLimit) a peer's new connection takes the
// place of its own connection idle the longest, which the server closes;
// and a socket that says nothing is closed after its first byte's deadline
// (3 s, kFirstByteDeadline), well before a request's 10 s.
TEST_F(PlanoraRemote, APeerAtItsShareReplacesItsOwnIdleConnectionsAndSilentOnesAreCut) {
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
  // Whether the server closed `fd` within `wait`, without a byte.
  const auto closedByServer = [](int fd, std::chrono::milliseconds wait) {
    pollfd ready{fd, POLLIN, 0};
    char byte = 0;
    return ::poll(&ready, 1, static_cast<int>(wait.count())) == 1 && ::recv(fd, &byte, 1, 0) == 0;
  };
  std::vector<int> idle;
  for (std::size_t i = 0; i < 16; ++i) {
    idle.push_back(open());
    std::this_thread::sleep_for(20ms);  // accepted in this order
  }
  std::this_thread::sleep_for(200ms);
  const int extra = open();
  EXPECT_TRUE(closedByServer(idle[0], 1000ms)) << "the oldest idle one gives way";
  EXPECT_FALSE(closedByServer(idle[1], 0ms));
  const std::string request = "GET /api/schedule HTTP/1.1\r\nHost: " + HostText() + "\r\nConnection: close\r\n\r\n";
  ASSERT_EQ(::send(extra, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  char answer[13] = {};
  pollfd ready{extra, POLLIN, 0};
  ASSERT_EQ(::poll(&ready, 1, 2000), 1);
  ASSERT_EQ(::recv(extra, answer, sizeof answer - 1, MSG_WAITALL), 12);
  EXPECT_EQ(std::string(answer), "HTTP/1.1 401") << "the new one is served";
  ::close(extra);
  // Silent, the others are cut at their first byte's deadline.
  EXPECT_TRUE(closedByServer(idle[1], 6000ms));
  for (const int fd : idle) ::close(fd);
}

// Any Transfer-Encoding but exactly "chunked" leaves the body's end to a
// guess: one 400, and the connection closed, so that none of the body's
// bytes is taken for a request. A chunked body that breaks the chunks'
// syntax is answered 400 before the close.
TEST_F(PlanoraRemote, ATransferEncodingButChunkedAndABadChunkGetOne400AndTheClose) {
  StartRemote();
  const std::string inner = "GET / HTTP/1.1\r\nHost: " + HostText() + "\r\n\r\n";
  const auto post = [&](const std::string& coding, const std::string& body) {
    return "POST /api/session HTTP/1.1\r\nHost: " + HostText() + "\r\nOrigin: http://" + HostText() +
           "\r\nX-Planora: 1\r\nContent-Type: application/json\r\nTransfer-Encoding: " + coding + "\r\n\r\n" + body;
  };
  struct Case {
    std::string what;
    std::string request;
  };
  const Case cases[] = {
      {"identity", post("identity", inner)},
      {"gzip", post("gzip", inner)},
      {"chunked, chunked", post("chunked, chunked", inner)},
      {"gzip, chunked", post("gzip, chunked", "0\r\n\r\n" + inner)},
      {"Transfer-Encoding twice", "POST /api/session HTTP/1.1\r\nHost: " + HostText() +
                                      "\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" +
                                      inner},
      {"a chunk size that is not hex", post("chunked", "zz\r\n{}\r\n0\r\n\r\n")},
      {"a chunk longer than its size", post("chunked", "2\r\n{\"a\":1}\r\n0\r\n\r\n")},
      {"a chunk without its CRLF", post("chunked", "2\r\n{}0\r\n\r\n")},
  };
  for (const Case& c : cases) {
    const Reply reply = Exchange(port_, c.request);
    EXPECT_EQ(reply.status, 400) << c.what << "\n" << reply.received;
    EXPECT_TRUE(reply.closed) << c.what;
    std::size_t answers = 0;
    for (std::size_t at = reply.received.find("HTTP/1.1 "); at != std::string::npos;
         at = reply.received.find("HTTP/1.1 ", at + 1)) {
      ++answers;
    }
    EXPECT_EQ(answers, 1U) << c.what << "\n" << reply.received;
  }
}

// A network namespace of its own at the far end of a veth pair from the
// test's (which must have one of its own already): jobs run on a thread
// inside it, so that their sockets and the programs that they start are
// the peer's.
class PeerNamespace {
 public:
  // `ours` and `theirs`: the two ends' addresses, with a /24.
  PeerNamespace(const std::string& ours, const std::string& theirs) {
    std::promise<pid_t> tid;
    thread_ = std::thread([this, &tid, theirs] {
      if (::unshare(CLONE_NEWNET) != 0) return tid.set_value(-1);
      tid.set_value(static_cast<pid_t>(::syscall(SYS_gettid)));
      std::unique_lock lock(mutex_);
      for (;;) {
        wake_.wait(lock, [&] { return !jobs_.empty(); });
        std::packaged_task<void()> job = std::move(jobs_.front());
        jobs_.erase(jobs_.begin());
        if (!job.valid()) return;
        lock.unlock();
        job();
        lock.lock();
      }
    });
    const pid_t peer = tid.get_future().get();
    if (peer == -1) {
      thread_.join();
      failure = "no second network namespace";
      return;
    }
    if (RunIp({"link", "add", "fv0", "type", "veth", "peer", "name", "fv1", "netns", std::to_string(peer)}) != 0) {
      failure = "no veth pair can be made";
      return;
    }
    if (RunIp({"address", "add", ours + "/24", "dev", "fv0"}) != 0 || RunIp({"link", "set", "fv0", "up"}) != 0) {
      failure = "cannot set up fv0";
    }
    Run([&] {
      if (RunIp({"address", "add", theirs + "/24", "dev", "fv1"}) != 0 || RunIp({"link", "set", "fv1", "up"}) != 0) {
        failure = "cannot set up fv1";
      }
    });
  }
  ~PeerNamespace() {
    if (!thread_.joinable()) return;
    Post(std::packaged_task<void()>());
    thread_.join();
  }

  // Runs `job` in the namespace and waits for it.
  void Run(std::function<void()> job) {
    std::packaged_task<void()> task(std::move(job));
    auto done = task.get_future();
    Post(std::move(task));
    done.get();
  }

  std::string failure;  // why there is none; empty when there is

 private:
  void Post(std::packaged_task<void()> task) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(task));
    wake_.notify_one();
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::packaged_task<void()>> jobs_;
  std::thread thread_;
};

// Starts `argv` with its output thrown away, in the calling thread's network
// namespace; its pid, or -1.
pid_t SpawnQuiet(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, words[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string rest = path ? path : "";
  while (!rest.empty()) {
    const std::string folder = rest.substr(0, rest.find(':'));
    if (::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    rest = rest.find(':') == std::string::npos ? "" : rest.substr(rest.find(':') + 1);
  }
  return false;
}

// The server in a network namespace of the test's own, with a home-network
// peer over a veth pair. Only as root, where namespaces can be made.
class PlanoraRemotePeers : public PlanoraRemote {
 protected:
  void SetUp() override {
    PlanoraRemote::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
    if (::unshare(CLONE_NEWNET) != 0) GTEST_SKIP() << "no network namespace: " << std::strerror(errno);
    const int lo = RunIp({"link", "set", "lo", "up"});
    if (lo == -1) GTEST_SKIP() << "ip (iproute2) is not installed";
    ASSERT_EQ(lo, 0);
    peer_ = std::make_unique<PeerNamespace>(kServer, kPeer);
    if (!peer_->failure.empty()) GTEST_SKIP() << peer_->failure;
    StartRemote();
  }
  void TearDown() override {
    peer_.reset();
    PlanoraRemote::TearDown();
  }

  // `count` requests, one a connection, a tenth of a second apart, as a
  // client at `from` (the PC itself when empty) sends them; each must be
  // answered within its client's deadline (2 s of silence).
  void EveryAnswerComes(const std::string& from, int count, const std::string& what) {
    const std::string to = from.empty() ? "127.0.0.1" : kServer;
    const std::string request =
        "GET /api/schedule HTTP/1.1\r\nHost: " + to + ":" + std::to_string(port_) + "\r\nConnection: close\r\n\r\n";
    int answered = 0;
    for (int i = 0; i < count; ++i) {
      if (ExchangeBetween(from, to, port_, request).status == 401) ++answered;
      std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(answered, count) << what;
  }

  static constexpr const char* kServer = "10.213.9.1";
  static constexpr const char* kPeer = "10.213.9.2";
  std::unique_ptr<PeerNamespace> peer_;
};

// Sockets that say nothing, from the PC itself (a local program, from one
// loopback address or spread over 64, reopened as they are cut), while a
// phone on the home network asks: every one of its requests is answered.
TEST_F(PlanoraRemotePeers, SilentSocketsFromOnePeerLeaveAnotherEveryAnswer) {
  for (const int addresses : {1, 64}) {
    const std::string what = "silent sockets from " + std::to_string(addresses) + " loopback address(es)";
    std::atomic<bool> done = false;
    std::atomic<int> opened = 0;
    std::thread silent([&] {
      std::vector<pollfd> sockets;
      const auto open = [&](int i) {
        const std::string from = "127.0.0." + std::to_string(1 + i % addresses);
        socklen_t length = 0, sourceLength = 0;
        const sockaddr_storage to = SocketAddress("127.0.0.1", port_, length);
        const sockaddr_storage source = SocketAddress(from, 0, sourceLength);
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::bind(fd, reinterpret_cast<const sockaddr*>(&source), sourceLength);
        ::connect(fd, reinterpret_cast<const sockaddr*>(&to), length);
        ++opened;
        return pollfd{fd, POLLIN, 0};
      };
      for (int i = 0; i < 64; ++i) sockets.push_back(open(i));
      while (!done) {
        ::poll(sockets.data(), sockets.size(), 10);
        for (std::size_t i = 0; i < sockets.size(); ++i) {
          if (sockets[i].revents == 0) continue;
          ::close(sockets[i].fd);
          sockets[i] = open(static_cast<int>(i));
        }
      }
      for (const pollfd& socket : sockets) ::close(socket.fd);
    });
    std::this_thread::sleep_for(500ms);
    peer_->Run([&] { EveryAnswerComes(kPeer, 40, what); });
    done = true;
    silent.join();
    EXPECT_GT(opened, 64) << what << ": some were cut and opened again";
  }
}

// slowhttptest from a peer on the home network, slowloris (-H), a slow
// body (-B) and a slow read (-X), each with a thousand connections, while
// the user's own page asks from the PC: every one of its requests answered.
TEST_F(PlanoraRemotePeers, SlowhttptestFromOnePeerLeavesAnotherEveryAnswer) {
  if (!OnPath("slowhttptest")) GTEST_SKIP() << "slowhttptest is not installed";
  const std::string url = "http://" + std::string(kServer) + ":" + std::to_string(port_);
  struct Case {
    std::string what;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"slowloris", {"-H", "-u", url + "/api/schedule"}},
      {"slow body", {"-B", "-s", "8192", "-u", url + "/api/session"}},
      {"slow read", {"-X", "-w", "512", "-y", "1024", "-n", "5", "-z", "32", "-k", "3", "-u", url + "/phone.js"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = {"slowhttptest", "-c", "1000", "-r", "500", "-i", "5", "-l", "30", "-p", "3"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    pid_t attack = -1;
    peer_->Run([&] { attack = SpawnQuiet(words); });
    ASSERT_GT(attack, 0) << c.what;
    std::this_thread::sleep_for(3s);  // its connections opened
    EveryAnswerComes("", 40, c.what);
    kill(attack, SIGKILL);
    waitpid(attack, nullptr, 0);
  }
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

// A pairing lets one device in, once, by its code or its QR code's secret.
// Wrong codes count per peer: a few from each of many hosts of the home
// network stop no one; five from one shut the pairing for it alone; 100 in
// all shut it for everyone, and the answer says why, until the user opens
// a new one. The peers are hosts of a real link, in a network namespace.
TEST_F(PlanoraRemote, WrongCodesShutAPairingPerPeerAndOnlyAHundredShutItForEveryone) {
  if (const std::string why = IntoNetworkOfItsOwn(); !why.empty()) GTEST_SKIP() << why;
  StartRemote();
  owner_ = LogIn(secret_, "");
  const std::string server = "10.213.9.1";
  std::vector<std::string> peers;
  for (int i = 0; i < 80; ++i) peers.push_back("10.213.9." + std::to_string(10 + i));

  const std::string skipped = FromLanPeers(server, peers, [&](const AtHome& atHome) {
    // The owner's, from the PC.
    const auto pair = [&] {
      Json ticket;
      atHome([&] {
        Reply pairing = Ask("POST", "/api/pairing", "{}", owner_);
        if (pairing.status == 429) {  // the owner's writes are paced too
          std::this_thread::sleep_for(std::chrono::seconds(std::stoi(pairing.Header("Retry-After"))));
          pairing = Ask("POST", "/api/pairing", "{}", owner_);
        }
        EXPECT_EQ(pairing.status, 200) << pairing.body;
        ticket = pairing.Parsed();
      });
      return ticket;
    };
    // The code, or the secret, as the LAN peer `from` offers it; waited
    // out when the pause after failed logins holds it.
    const auto offer = [&](const std::string& secret, const std::string& from) {
      std::string request = Raw("POST", "/api/session", Json{{"secret", secret}, {"device", "phone"}}.dump());
      // Host and Origin name the server as the LAN reaches it.
      const std::string here = HostText();
      const std::string there = server + ":" + std::to_string(port_);
      for (std::size_t at = request.find(here); at != std::string::npos; at = request.find(here, at)) {
        request.replace(at, here.size(), there);
      }
      for (;;) {
        const Reply reply = ExchangeOnNewLink(from, server, port_, request);
        if (reply.status != 429) return reply;
        std::this_thread::sleep_for(std::chrono::seconds(std::stoi(reply.Header("Retry-After"))));
      }
    };
    const auto secretOf = [](const Json& ticket) {
      const std::string url = ticket["url"];
      return url.substr(url.find('#') + 1);
    };
    const auto wrongFor = [](const Json& ticket) {
      std::string wrong = ticket["code"];
      wrong.back() = wrong.back() == 'Z' ? 'Y' : 'Z';
      return wrong;
    };

    const Json first = pair();
    const Reply paired = offer(first["code"], peers[0]);
    EXPECT_EQ(paired.status, 200) << paired.body;
    EXPECT_EQ(offer(first["code"], peers[1]).status, 401) << "a code counts once";
    EXPECT_EQ(offer(secretOf(first), peers[2]).status, 401) << "and its secret with it";
    // A new pairing ends the one before, whose code is now a wrong one.
    const Json second = pair();
    const Json third = pair();
    EXPECT_EQ(offer(second["code"], peers[3]).status, 401);

    // Three wrong codes from each of 30 hosts, 90 in all: the next host pairs.
    for (int host = 4; host < 34; ++host) {
      for (int i = 0; i < 3; ++i) EXPECT_EQ(offer(wrongFor(third), peers[host]).status, 401) << peers[host];
    }
    const Reply afterNinety = offer(third["code"], peers[34]);
    EXPECT_EQ(afterNinety.status, 200) << afterNinety.body;

    // Five from one host: its sixth, the right code, is refused; another pairs.
    const Json fourth = pair();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(offer(wrongFor(fourth), peers[35]).status, 401) << i;
    const Reply sixth = offer(fourth["code"], peers[35]);
    EXPECT_EQ(sixth.status, 401) << sixth.body;
    EXPECT_EQ(sixth.Parsed()["why"], "wrongCodesFromHere") << sixth.body;
    const Reply other = offer(fourth["code"], peers[36]);
    EXPECT_EQ(other.status, 200) << other.body;

    // 100 wrong codes in all, three from each of 33 hosts and one more:
    // shut for everyone, the right code and the QR code's secret included.
    const Json fifth = pair();
    for (int i = 0; i < 100; ++i) {
      EXPECT_EQ(offer(wrongFor(fifth), peers[37 + i / 3]).status, 401) << i;
    }
    const Reply shut = offer(fifth["code"], peers[79]);
    EXPECT_EQ(shut.status, 401) << shut.body;
    EXPECT_EQ(shut.Parsed()["why"], "wrongCodesInAll") << shut.body;
    EXPECT_EQ(shut.Parsed()["error"],
              "The pairing was closed after 100 wrong codes from the network: ask for a new pairing on the PC");
    EXPECT_EQ(offer(secretOf(fifth), peers[78]).Parsed()["why"], "wrongCodesInAll");
    const Json reopened = pair();
    const Reply again = offer(reopened["code"], peers[79]);
    EXPECT_EQ(again.status, 200) << again.body;
  });
  if (!skipped.empty()) GTEST_SKIP() << skipped;
  const Reply devices = Ask("GET", "/api/devices", "", owner_);
  EXPECT_EQ(devices.Parsed().size(), 4U) << devices.body;
}

// After three failed logins the PC (every loopback address is one peer: any
// local program may bind any of them) waits a second before it is heard
// again, even with the right code, and twice as long after its next
// failure; but the user's one-time secret is never slowed by them.
TEST_F(PlanoraRemote, FailedLoginsArePausedPerPeerButNeverTheOneTimeSecret) {
  StartRemote();
  const auto offer = [&](const std::string& secret, const std::string& from) {
    return Exchange(port_, Raw("POST", "/api/session", Json{{"secret", secret}, {"device", "phone"}}.dump()), false, 2s,
                    from);
  };
  for (int i = 0; i < 3; ++i) EXPECT_EQ(offer("guess" + std::to_string(i), "127.0.0.1").status, 401) << i;
  owner_ = LogIn(secret_, "");
  const Reply pairing = Ask("POST", "/api/pairing", "{}", owner_);
  ASSERT_EQ(pairing.status, 200) << pairing.body;
  const std::string code = pairing.Parsed()["code"];
  const Reply paused = offer(code, "127.0.0.31");
  EXPECT_EQ(paused.status, 429) << paused.body;
  EXPECT_EQ(paused.Header("Retry-After"), "1");
  EXPECT_EQ(paused.Parsed()["error"], "Too many failed logins: wait");

  std::this_thread::sleep_for(1100ms);
  EXPECT_EQ(offer("guess3", "127.0.0.32").status, 401);  // heard again, and wrong
  const Reply longer = offer(code, "127.0.0.33");
  EXPECT_EQ(longer.status, 429);
  EXPECT_EQ(longer.Header("Retry-After"), "2");
}

// A phone's writes are paced: past five in a second the next is refused
// with Retry-After, every write counting, one that changes nothing
// included; and a write that changes nothing leaves the history and the
// store as they were.
TEST_F(PlanoraRemote, WritesPastThePaceAreRefusedAndOneThatChangesNothingIsNotWrittenDown) {
  StartPlanora();
  StartRemote();
  const std::string phone = PairAPhone();
  const Reply set = Ask("PUT", "/api/slots/3", R"({"armed": true, "name": "film"})", phone);
  ASSERT_EQ(set.status, 200) << set.body;
  const std::string history = test::ReadBytes(HistoryPath());
  EXPECT_NE(history.find(" slot 3 set from phone 1 \"living-room phone\": armed=\"yes\" name=\"film\"\n"),
            std::string::npos)
      << history;
  const std::string stored = test::ReadBytes(RegistryPath());

  int answered = 1;
  Reply refused;
  for (int i = 0; i < 20 && refused.status == 0; ++i) {
    const Reply same = Ask("PUT", "/api/slots/3", R"({"name": "film", "armed": true})", phone);
    if (same.status == 429) {
      refused = same;
    } else {
      EXPECT_EQ(same.status, 200) << same.body;
      EXPECT_EQ(same.Parsed(), set.Parsed());
      ++answered;
    }
  }
  ASSERT_EQ(refused.status, 429) << "never refused";
  EXPECT_GE(answered, 5);
  EXPECT_EQ(refused.Parsed()["error"], "Too many changes: wait");
  const int retryAfter = std::stoi(refused.Header("Retry-After"));
  EXPECT_GE(retryAfter, 1);
  EXPECT_LE(retryAfter, 60);
  EXPECT_EQ(test::ReadBytes(HistoryPath()), history);
  EXPECT_EQ(test::ReadBytes(RegistryPath()), stored);
  // Reads go on meanwhile.
  EXPECT_EQ(Ask("GET", "/api/schedule", "", phone).status, 200);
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
