#include "login_desk.h"

namespace planora::remote {

LoginDesk::LoginDesk(WallClock& clock, RandomSource& random, SessionBook& sessions, PairingDesk& pairing)
    : sessions_(sessions), pairing_(pairing), throttle_(clock), owner_(clock, random) {}

LoginResult LoginDesk::Login(std::string_view secret, const std::string& deviceName, const IpAddress& peer) {
  if (IsLoopback(peer) && owner_.Redeem(secret)) {
    return {LoginResult::Outcome::kLoggedIn, sessions_.OwnerLogin(), {}};
  }
  const auto wait = throttle_.WaitBeforeLogin(peer);
  if (wait > std::chrono::milliseconds(0)) return {LoginResult::Outcome::kWait, std::nullopt, wait};
  if (pairing_.Redeem(secret) == PairingOutcome::kPaired) {
    throttle_.Succeeded(peer);
    return {LoginResult::Outcome::kLoggedIn, sessions_.DeviceLogin(deviceName), {}};
  }
  throttle_.Failed(peer);
  return {LoginResult::Outcome::kRefused, std::nullopt, {}};
}

}  // namespace planora::remote
