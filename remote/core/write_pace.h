#pragma once
// The pace of a session's writes: at most kWritesPerSecond in any second and
// kWritesPerMinute in any minute, so that no device, however it loops, can
// rotate the history away or keep planora busy saving. Every write that the
// checks let through counts, one that changes nothing or that planora
// refuses included: each costs the running planora its work all the same.

#include <chrono>
#include <cstddef>
#include <deque>
#include <vector>

#include "wall_clock.h"

namespace planora::remote {

inline constexpr std::size_t kWritesPerSecond = 5;
inline constexpr std::size_t kWritesPerMinute = 120;

class WritePace {
 public:
  explicit WritePace(WallClock& clock) : clock_(clock) {}

  // A write of the session `sessionId` (a device's id; 0 for the owner):
  // zero when it goes ahead, and is counted; else how long the session must
  // wait before its next write does (429 with Retry-After), and it is not
  // counted.
  std::chrono::milliseconds Write(int sessionId);

 private:
  struct Session {
    int id = 0;
    std::deque<Instant> writes;  // the last minute's, oldest first: kWritesPerMinute at most
  };

  WallClock& clock_;
  // Only the sessions that wrote in the last minute.
  std::vector<Session> sessions_;
};

}  // namespace planora::remote
