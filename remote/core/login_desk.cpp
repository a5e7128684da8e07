#include "login_desk.h"

#include "peer_key.h"
#include "secret_text.h"

namespace planora::remote {
namespace {

bool IsLoopback(const IpAddress& peer) {
  static const AddressRange v4 = ParseAddressRange("127.0.0.0/8");
  static const AddressRange v6 = ParseAddressRange("::1");
  const IpAddress address = Unmapped(peer);
  return v4.Contains(address) || v6.Contains(address);
}

}  // namespace

LoginDesk::LoginDesk(WallClock& clock, RandomSource& random, SessionBook& sessions, PairingDesk& pairing)
    : sessions_(sessions), pairing_(pairing), throttle_(clock), ownerSecret_(NewSecretText(random)) {}

void LoginDesk::Failed(const std::string& peerKey) {
  const std::optional<Instant> opened = pairing_.OpenedAt();
  if (opened && throttle_.WouldForgetSince(peerKey, *opened)) pairing_.Close();
  throttle_.Failed(peerKey);
}

LoginResult LoginDesk::Login(std::string_view secret, const std::string& deviceName, const IpAddress& peer,
                             const std::vector<IpAddress>& ownAddresses) {
  // Compared whatever the peer, so that the time tells nothing; before any
  // pause, which 256 bits need no help from and which others' failures
  // must never bring upon the user.
  const bool owner = ConstantTimeEqual(secret, ownerSecret_) & !ownerSecretUsed_;
  if (owner && IsLoopback(peer)) {
    ownerSecretUsed_ = true;
    return {LoginResult::Outcome::kLoggedIn, sessions_.OwnerLogin(), {}};
  }
  const std::string key = PeerKey(peer, ownAddresses);
  const auto wait = throttle_.WaitBeforeLogin(key);
  if (wait > std::chrono::milliseconds(0)) return {LoginResult::Outcome::kWait, std::nullopt, wait};
  const PairingOutcome pairing = owner ? PairingOutcome::kClosed : pairing_.Redeem(secret, key);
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
