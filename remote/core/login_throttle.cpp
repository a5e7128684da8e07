#include "login_throttle.h"

#include <algorithm>

namespace planora::remote {
namespace {

// The pause after `failures` failures in a row.
std::chrono::milliseconds Pause(int failures) {
  if (failures < kFreeLoginFailures) return std::chrono::milliseconds(0);
  std::chrono::milliseconds pause = kFirstLoginPause;
  for (int i = kFreeLoginFailures; i < failures && pause < kLongestLoginPause; ++i) pause *= 2;
  return std::min(pause, kLongestLoginPause);
}

}  // namespace

LoginThrottle::Peer* LoginThrottle::Find(const std::string& key) {
  const auto found = std::ranges::find(peers_, key, &Peer::key);
  return found == peers_.end() ? nullptr : &*found;
}

void LoginThrottle::ForgetOld() {
  const Instant now = clock_.Now();
  std::erase_if(peers_, [&](const Peer& peer) { return now - peer.lastFailure >= kLoginFailureMemory; });
}

std::chrono::milliseconds LoginThrottle::WaitBeforeLogin(const std::string& peerKey) {
  ForgetOld();
  const Peer* known = Find(peerKey);
  if (!known) return std::chrono::milliseconds(0);
  const auto waited = clock_.Now() - known->lastFailure;
  return std::max(std::chrono::milliseconds(0), Pause(known->failures) - waited);
}

bool LoginThrottle::WouldForgetSince(const std::string& peerKey, Instant since) {
  ForgetOld();
  if (Find(peerKey) || peers_.size() < kLoginPeersRemembered) return false;
  return std::ranges::min_element(peers_, {}, &Peer::lastFailure)->lastFailure >= since;
}

void LoginThrottle::Failed(const std::string& peerKey) {
  ForgetOld();
  Peer* known = Find(peerKey);
  if (!known) {
    if (peers_.size() >= kLoginPeersRemembered) {
      peers_.erase(std::ranges::min_element(peers_, {}, &Peer::lastFailure));
    }
    peers_.push_back({peerKey, 0, {}});
    known = &peers_.back();
  }
  ++known->failures;
  known->lastFailure = clock_.Now();
}

void LoginThrottle::Succeeded(const std::string& peerKey) {
  std::erase_if(peers_, [&](const Peer& known) { return known.key == peerKey; });
}

}  // namespace planora::remote
