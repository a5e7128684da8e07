#pragma once
// The login (POST /api/session): the secret offered is the user's one-time
// secret, printed at start and by `planora-remote --login` for the user's
// own browser on the PC, or the secret or code of the open pairing, which
// pairs a device. A peer that fails too often waits before it is heard
// again; the one-time secret is never slowed by anyone's failures, since any
// local program can fail from loopback, which is the user's own peer too.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ip_address.h"
#include "login_throttle.h"
#include "owner_secret.h"
#include "pairing_desk.h"
#include "session_book.h"

namespace planora::remote {

struct LoginResult {
  enum class Outcome {
    kLoggedIn,    // `login` holds the new session
    kRefused,     // nothing matched; counted against the peer
    kWait,        // the peer failed too often: try again after `retryAfter`
    kPeerShut,    // refused: this peer gave too many wrong codes to the open pairing
    kShutForAll,  // refused: too many wrong codes in all closed the pairing for everyone
  };
  Outcome outcome = Outcome::kRefused;
  std::optional<Login> login;
  std::chrono::milliseconds retryAfter{0};
};

class LoginDesk {
 public:
  // The one-time secret is made here, from `random`.
  LoginDesk(WallClock& clock, RandomSource& random, SessionBook& sessions, PairingDesk& pairing);

  // The user's one-time secret, for the line "http://127.0.0.1:<port>/#<secret>".
  std::string OwnerSecret() { return owner_.Current(); }
  // A new one in its place (`planora-remote --login`); safe on any thread.
  std::string FreshOwnerSecret() { return owner_.Fresh(); }

  // A login from `peer` offering `secret`, naming itself `deviceName` should
  // it pair. The one-time secret counts only from the PC itself (loopback),
  // only once and only for kOwnerSecretLifetime; nobody's failures delay
  // it, so that no program that fails on purpose holds the user back (256
  // bits need no pause). Failures are counted by PeerKey(peer, ownAddresses).
  LoginResult Login(std::string_view secret, const std::string& deviceName, const IpAddress& peer,
                    const std::vector<IpAddress>& ownAddresses = {});

 private:
  // A failure of `peerKey`: counted, and when the pauses could hold it only
  // by forgetting a peer seen while the pairing is open, the pairing closes.
  void Failed(const std::string& peerKey);

  SessionBook& sessions_;
  PairingDesk& pairing_;
  LoginThrottle throttle_;
  planora::remote::OwnerSecret owner_;
};

}  // namespace planora::remote
