#pragma once
// Failed logins slowed per peer (peer_key.h): after a few failures a peer
// must wait before its next attempt is heard, twice as long after every
// further one, until it succeeds or stays quiet for a while.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "wall_clock.h"

namespace planora::remote {

inline constexpr int kFreeLoginFailures = 3;
inline constexpr std::chrono::milliseconds kFirstLoginPause = std::chrono::seconds(1);
inline constexpr std::chrono::milliseconds kLongestLoginPause = std::chrono::minutes(5);
// Failures this long past are forgotten.
inline constexpr std::chrono::milliseconds kLoginFailureMemory = std::chrono::minutes(15);
// At most this many peers are remembered; the longest quiet one makes room.
inline constexpr std::size_t kLoginPeersRemembered = 256;

class LoginThrottle {
 public:
  explicit LoginThrottle(WallClock& clock) : clock_(clock) {}

  // How long the peer `peerKey` must still wait before a login attempt of
  // its is heard (429 with Retry-After); zero when it may try now.
  std::chrono::milliseconds WaitBeforeLogin(const std::string& peerKey);
  void Failed(const std::string& peerKey);
  void Succeeded(const std::string& peerKey);

  // Whether a failure of `peerKey` now would make room by forgetting a peer
  // that failed at `since` or later: a caller whose pauses must hold every
  // peer seen since then stops what they guard instead.
  bool WouldForgetSince(const std::string& peerKey, Instant since);

 private:
  struct Peer {
    std::string key;
    int failures = 0;
    Instant lastFailure;
  };
  Peer* Find(const std::string& key);
  void ForgetOld();

  WallClock& clock_;
  std::vector<Peer> peers_;
};

}  // namespace planora::remote
