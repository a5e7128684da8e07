#include "write_pace.h"

#include <algorithm>

namespace planora::remote {
namespace {

constexpr std::chrono::milliseconds kSecond = std::chrono::seconds(1);
constexpr std::chrono::milliseconds kMinute = std::chrono::minutes(1);

}  // namespace

std::chrono::milliseconds WritePace::Write(int sessionId) {
  const Instant now = clock_.Now();
  for (Session& session : sessions_) {
    while (!session.writes.empty() && now - session.writes.front() >= kMinute) session.writes.pop_front();
  }
  std::erase_if(sessions_, [](const Session& session) { return session.writes.empty(); });
  auto session = std::ranges::find(sessions_, sessionId, &Session::id);
  if (session == sessions_.end()) session = sessions_.insert(sessions_.end(), {sessionId, {}});
  const std::deque<Instant>& writes = session->writes;
  // The write that must leave its window before this one fits: the
  // kWritesPerSecond-th newest for the second, the oldest for the minute.
  std::chrono::milliseconds wait{0};
  if (writes.size() >= kWritesPerSecond)
    wait = std::max(wait, writes[writes.size() - kWritesPerSecond] + kSecond - now);
  if (writes.size() >= kWritesPerMinute) wait = std::max(wait, writes.front() + kMinute - now);
  if (wait > std::chrono::milliseconds(0)) return wait;
  session->writes.push_back(now);
  return std::chrono::milliseconds(0);
}

}  // namespace planora::remote
