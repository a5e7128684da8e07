#pragma once
// Which connections planora-remote keeps, so that no peer (peer_key.h) can
// take the others' places: each peer may hold a share well under the total,
// and once the total is reached a peer with few connections takes the place
// of one that a peer with many leaves unused. A connection is unused when it
// waits for a request (idle), when a request is still coming in (a client may
// send it a byte at a time), or when its answer is taken slower than a
// floor (a client may read a byte at a time); never while planora works on
// its request, nor while its answer goes out at a usable speed. The table
// holds one entry a connection and nothing else, whatever the number of
// peers that came and went.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace planora::remote {

// A moment of a steady clock (one that only goes forward), from any start.
using SteadyMoment = std::chrono::time_point<std::chrono::steady_clock, std::chrono::milliseconds>;

class SteadyClock {
 public:
  virtual ~SteadyClock() = default;
  virtual SteadyMoment Now() = 0;
};

struct ConnectionLimits {
  std::size_t total = 64;
  std::size_t perPeer = 16;
  // An answer taken slower than this leaves its connection for another.
  std::size_t slowestAnswerBytesPerSecond = 1024;
};

enum class ConnectionState {
  kIdle,       // waiting for a request's first byte
  kSending,    // a request is coming in
  kWorking,    // its request is being answered
  kAnswering,  // its answer is going out
};

class ConnectionTable {
 public:
  using Id = std::uint64_t;

  // What becomes of a new connection: admitted (with its id, idle), and
  // maybe in the place of another that is to be closed; or closed at once.
  struct Admission {
    std::optional<Id> admitted;
    std::optional<Id> replaced;
  };

  ConnectionTable(SteadyClock& clock, ConnectionLimits limits);

  // A new connection from `peer`. At its peer's limit it takes the place of
  // that peer's connection idle the longest, or is refused when none is
  // idle. At the total, it takes the place of the oldest unused connection
  // (idle, sending or slow to take its answer) of the peer with the most
  // connections, provided that peer would still hold more than the new
  // one's: otherwise it is refused. A replaced connection leaves the table
  // at once.
  Admission Admit(std::string_view peer);

  // A connection's state from now on; an id that is not in the table (one
  // that was replaced) is ignored.
  void Enter(Id id, ConnectionState state);
  // It writes an answer of `bytes`, now.
  void Answering(Id id, std::size_t bytes);
  void Remove(Id id);

  std::size_t Count() const { return entries_.size(); }
  std::size_t CountOf(std::string_view peer) const;

 private:
  struct Entry {
    Id id;
    std::string peer;
    ConnectionState state;
    SteadyMoment since;
    std::size_t answerBytes;
  };
  bool Unused(const Entry& entry, SteadyMoment now) const;
  Entry* Find(Id id);
  Admission Replace(std::size_t index, std::string_view peer);
  Id Add(std::string_view peer);

  SteadyClock& clock_;
  ConnectionLimits limits_;
  std::vector<Entry> entries_;
  Id next_ = 1;
};

}  // namespace planora::remote
