#include "owner_secret.h"

#include "secret_text.h"

namespace planora::remote {

OwnerSecret::OwnerSecret(WallClock& clock, RandomSource& random) : clock_(clock), random_(random) { FreshLocked(); }

std::string OwnerSecret::FreshLocked() {
  secret_ = NewSecretText(random_);
  made_ = clock_.Now();
  used_ = false;
  return secret_;
}

std::string OwnerSecret::Fresh() {
  const std::lock_guard lock(mutex_);
  return FreshLocked();
}

std::string OwnerSecret::Current() {
  const std::lock_guard lock(mutex_);
  return secret_;
}

bool OwnerSecret::Redeem(std::string_view offered) {
  const std::lock_guard lock(mutex_);
  // Compared first and whatever the rest, so that the time tells nothing.
  const bool same = ConstantTimeEqual(offered, secret_);
  if (!same || used_ || clock_.Now() - made_ >= kOwnerSecretLifetime) return false;
  used_ = true;
  return true;
}

}  // namespace planora::remote
