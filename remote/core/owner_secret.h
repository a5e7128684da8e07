#pragma once
// The user's one-time secret, of the line "http://127.0.0.1:<port>/#<secret>"
// that planora-remote prints at start and for every `planora-remote
// --login`: 256 bits, good once and for kOwnerSecretLifetime from when it
// was made. A fresh one replaces the one before, so that no older line
// printed somewhere stays good. Made on the thread of the local channel
// that --login asks and redeemed on the server's: both take the lock.

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>

#include "random_source.h"
#include "wall_clock.h"

namespace planora::remote {

inline constexpr std::chrono::milliseconds kOwnerSecretLifetime = std::chrono::minutes(10);

class OwnerSecret {
 public:
  // Makes the first secret.
  OwnerSecret(WallClock& clock, RandomSource& random);

  // A new secret, in place of the one before.
  std::string Fresh();
  // The secret now in force (used or not).
  std::string Current();
  // Whether `offered` is the secret in force, unused and made less than
  // kOwnerSecretLifetime ago, compared in constant time; it is used then.
  bool Redeem(std::string_view offered);

 private:
  std::string FreshLocked();

  std::mutex mutex_;
  WallClock& clock_;
  RandomSource& random_;
  std::string secret_;
  Instant made_;
  bool used_ = false;
};

}  // namespace planora::remote
