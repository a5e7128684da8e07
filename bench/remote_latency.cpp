// Request latency through the real planora-remote to the running planora:
// logs in with the one-time secret, then on one kept-alive connection to
// 127.0.0.1 times COUNT reads (GET /api/schedule) and COUNT writes, 120 at
// most, four a second, within the pace that planora-remote allows a session
// (PUT /api/slots/SLOT, the name changed each time, so that each is a real
// edit that the window saves), and prints the median, the 99th percentile and
// the largest of each, in milliseconds. bench/remote_bench.sh runs it.
//
//   remote_latency PORT SECRET [COUNT] [SLOT]

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr int kWritesInAMinute = 120;
constexpr std::chrono::milliseconds kWriteSpacing{250};

struct Reply {
  int status = 0;
  std::string head;
  std::string body;
};

class Connection {
 public:
  explicit Connection(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    if (fd_ < 0) throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      throw std::runtime_error("cannot connect to 127.0.0.1:" + std::to_string(port));
    }
    const int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  ~Connection() { ::close(fd_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Reply Exchange(const std::string& request) {
    for (std::size_t sent = 0; sent < request.size();) {
      const ssize_t wrote = ::send(fd_, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (wrote <= 0) throw std::runtime_error("the server closed the connection");
      sent += static_cast<std::size_t>(wrote);
    }
    std::size_t end;
    while ((end = pending_.find("\r\n\r\n")) == std::string::npos) Receive();
    Reply reply;
    reply.head = pending_.substr(0, end);
    reply.status = std::stoi(reply.head.substr(9, 3));
    const std::size_t at = reply.head.find("\r\nContent-Length: ");
    const std::size_t length = at == std::string::npos ? 0 : std::stoul(reply.head.substr(at + 18));
    while (pending_.size() < end + 4 + length) Receive();
    reply.body = pending_.substr(end + 4, length);
    pending_.erase(0, end + 4 + length);
    return reply;
  }

 private:
  void Receive() {
    char buffer[16384];
    const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
    if (got <= 0) throw std::runtime_error("the server closed the connection");
    pending_.append(buffer, static_cast<std::size_t>(got));
  }

  int fd_;
  std::string pending_;
};

std::string Request(const std::string& method, const std::string& path, const std::string& host,
                    const std::string& token, const std::string& body) {
  std::string request = method + " " + path + " HTTP/1.1\r\nHost: " + host + "\r\n";
  if (method != "GET") {
    request += "Origin: http://" + host + "\r\nX-Planora: 1\r\nContent-Type: application/json\r\n";
    request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  }
  if (!token.empty()) request += "Authorization: Bearer " + token + "\r\n";
  return request + "\r\n" + body;
}

void Report(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  const auto at = [&](double share) {
    return ms[std::min(ms.size() - 1, static_cast<std::size_t>(share * ms.size()))];
  };
  std::printf("%-28s n=%zu  median %.2f ms  p99 %.2f ms  max %.2f ms\n", what, ms.size(), at(0.5), at(0.99), ms.back());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: remote_latency PORT SECRET [COUNT] [SLOT]\n");
    return 2;
  }
  const auto port = static_cast<std::uint16_t>(std::atoi(argv[1]));
  const std::string secret = argv[2];
  const int count = argc > 3 ? std::atoi(argv[3]) : 500;
  const int slot = argc > 4 ? std::atoi(argv[4]) : 5;
  const std::string host = "127.0.0.1:" + std::to_string(port);
  try {
    Connection connection(port);
    const Reply login =
        connection.Exchange(Request("POST", "/api/session", host, "", "{\"secret\": \"" + secret + "\"}"));
    // {"token":"<43 letters of base64url>",...}: no JSON reader needed.
    constexpr std::string_view kTokenKey = "\"token\":\"";
    const std::size_t at = login.body.find(kTokenKey);
    if (login.status != 200 || at == std::string::npos) {
      std::fprintf(stderr, "login failed: %d %s\n", login.status, login.body.c_str());
      return 1;
    }
    const std::size_t from = at + kTokenKey.size();
    const std::string token = login.body.substr(from, login.body.find('"', from) - from);
    const auto timed = [&](const std::string& request) {
      const auto start = std::chrono::steady_clock::now();
      const Reply reply = connection.Exchange(request);
      const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
      if (reply.status != 200) throw std::runtime_error("answer " + std::to_string(reply.status) + ": " + reply.body);
      return took.count();
    };
    std::vector<double> reads;
    std::vector<double> writes;
    const std::string read = Request("GET", "/api/schedule", host, token, "");
    const std::string path = "/api/slots/" + std::to_string(slot);
    for (int i = 0; i < count; ++i) reads.push_back(timed(read));
    // Writes at the pace that a session is allowed (5 a second, 120 a
    // minute): four a second, a minute's worth at most, so that each is
    // answered and none waits on the pace.
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < std::min(count, kWritesInAMinute); ++i) {
      std::this_thread::sleep_until(next);
      next += kWriteSpacing;
      const std::string body = "{\"name\": \"bench " + std::to_string(i) + "\"}";
      writes.push_back(timed(Request("PUT", path, host, token, body)));
    }
    Report("read  GET /api/schedule", reads);
    Report(("write PUT " + path).c_str(), writes);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "remote_latency: %s\n", error.what());
    return 1;
  }
  return 0;
}
