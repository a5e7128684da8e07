#pragma once
// Pairing a phone: the user's own page asks for a pairing, which shows a QR
// code of a URL holding a secret and a short code to type instead. Either
// lets one device in, once, for two minutes. Wrong codes are counted per
// peer (peer_key.h): five close the pairing for that peer alone, so that no
// one host spraying codes stops the user's own phone; 100 in all close it
// for everyone, which leaves a stranger about one chance in 10^10 against
// the 32^8 codes. Either lasts until the user asks for a new pairing.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "random_source.h"
#include "wall_clock.h"

namespace planora::remote {

inline constexpr std::chrono::milliseconds kPairingLifetime = std::chrono::minutes(2);
inline constexpr int kPairingWrongCodesPerPeer = 5;
inline constexpr int kPairingWrongCodesInAll = 100;

struct PairingTicket {
  std::string secret;  // for the QR code's URL: /pair#<secret>
  std::string code;    // kCodeLength letters of kCodeAlphabet, to type instead
  Instant expires;
};

enum class PairingOutcome {
  kPaired,      // the secret or the code of the open pairing: it is used up
  kWrong,       // neither; counted against the open pairing and the peer
  kPeerShut,    // this peer gave kPairingWrongCodesPerPeer wrong codes: not even compared
  kShutForAll,  // kPairingWrongCodesInAll wrong codes closed this pairing for everyone
  kClosed,      // no pairing is open: none asked for, used, expired or closed
};

class PairingDesk {
 public:
  PairingDesk(WallClock& clock, RandomSource& random) : clock_(clock), random_(random) {}

  // A new pairing. The one before it, used or not, ends, and every count of
  // wrong codes starts again.
  PairingTicket Open();

  // `offered` by the peer `peerKey` (PeerKey) is the pairing's secret, or
  // its code as typed (NormalCode). Both are compared, in constant time,
  // whatever the text looks like.
  PairingOutcome Redeem(std::string_view offered, const std::string& peerKey);

  // Ends the open pairing, as if it had expired.
  void Close();

  // Whether a pairing can still be redeemed now.
  bool IsOpen();
  // When the open pairing was opened; nothing when none is open.
  std::optional<Instant> OpenedAt();

 private:
  struct Peer {
    std::string key;
    int wrongCodes = 0;
  };

  WallClock& clock_;
  RandomSource& random_;
  std::optional<PairingTicket> open_;
  // The peers that gave wrong codes to the open pairing: at most
  // kPairingWrongCodesInAll, since each has one at least.
  std::vector<Peer> peers_;
  int wrongCodes_ = 0;
  bool shutForAll_ = false;
};

}  // namespace planora::remote
