#include "login_desk.h"

#include "peer_key.h"

namespace planora::remote {

LoginDesk::LoginDesk(WallClock& clock, RandomSource& random, SessionBook& sessions, PairingDesk& pairing)
    : sessions_(sessions), pairing_(pairing), throttle_(clock), owner_(clock, random) {}

void LoginDesk::Failed(const std::string& peerKey) {
  const std::optional<Instant> opened = pairing_.OpenedAt();
  if (opened && throttle_.WouldForgetSince(peerKey, *opened)) pairing_.Close();
  throttle_.Failed(peerKey);
}

LoginResult LoginDesk::Login(std::string_view secret, const std::string& deviceName, const IpAddress& peer,
                             const std::vector<IpAddress>& ownAddresses) {
  // Before any pause, which 256 bits need no help from and which others'
  // failures must never bring upon the user.
  if (IsLoopback(peer) && owner_.Redeem(secret)) {
    return {LoginResult::Outcome::kLoggedIn, sessions_.OwnerLogin(), {}};
  }
  const std::string key = PeerKey(peer, ownAddresses);
  const auto wait = throttle_.WaitBeforeLogin(key);
  if (wait > std::chrono::milliseconds(0)) return {LoginResult::Outcome::kWait, std::nullopt, wait};
  const PairingOutcome pairing = pairing_.Redeem(secret, key);
  if (pairing == PairingOutcome::kPaired) {
    throttle_.Succeeded(key);
    return {LoginResult::Outcome::kLoggedIn, sessions_.DeviceLogin(deviceName), {}};
  }
  Failed(key);
  switch (pairing) {
    case PairingOutcome::kPeerShut:
      return {LoginResult::Outcome::kPeerShut, std::nullopt, {}};
    case PairingOutcome::kShutForAll:
      return {LoginResult::Outcome::kShutForAll, std::nullopt, {}};
    default:
      return {LoginResult::Outcome::kRefused, std::nullopt, {}};
  }
}

}  // namespace planora::remote
