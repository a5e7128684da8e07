#include "pairing_desk.h"

#include <algorithm>

#include "secret_text.h"

namespace planora::remote {

PairingTicket PairingDesk::Open() {
  PairingTicket ticket{NewSecretText(random_), NewCode(random_), clock_.Now() + kPairingLifetime};
  open_ = ticket;
  peers_.clear();
  wrongCodes_ = 0;
  shutForAll_ = false;
  return ticket;
}

void PairingDesk::Close() { open_.reset(); }

bool PairingDesk::IsOpen() {
  if (open_ && clock_.Now() >= open_->expires) open_.reset();
  return open_.has_value();
}

std::optional<Instant> PairingDesk::OpenedAt() {
  if (!IsOpen()) return std::nullopt;
  return open_->expires - kPairingLifetime;
}

PairingOutcome PairingDesk::Redeem(std::string_view offered, const std::string& peerKey) {
  if (!IsOpen()) return shutForAll_ ? PairingOutcome::kShutForAll : PairingOutcome::kClosed;
  auto peer = std::ranges::find(peers_, peerKey, &Peer::key);
  if (peer != peers_.end() && peer->wrongCodes >= kPairingWrongCodesPerPeer) return PairingOutcome::kPeerShut;
  // Both comparisons always run: which of the two matched takes no other time.
  const bool secret = ConstantTimeEqual(offered, open_->secret);
  const bool code = ConstantTimeEqual(NormalCode(offered), open_->code);
  if (secret | code) {
    open_.reset();
    return PairingOutcome::kPaired;
  }
  if (peer == peers_.end()) peer = peers_.insert(peers_.end(), {peerKey, 0});
  ++peer->wrongCodes;
  if (++wrongCodes_ >= kPairingWrongCodesInAll) {
    open_.reset();
    shutForAll_ = true;
  }
  return PairingOutcome::kWrong;
}

}  // namespace planora::remote
