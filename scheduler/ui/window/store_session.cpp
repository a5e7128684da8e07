#include "store_session.h"

namespace planora {

void StoreSession::LoadBegins() {
  holdsWholeSchedule_ = false;
  unread_ = false;
  editedSinceLoad_ = false;
}

void StoreSession::LoadUnreadable() {
  unread_ = true;
  retryCountdown_ = kRetrySeconds;
}

bool StoreSession::Loaded(bool fresh) {
  holdsWholeSchedule_ = true;
  newSchedule_ = fresh;
  return fresh && !std::exchange(newScheduleSaid_, true);
}

void StoreSession::Saved() {
  unread_ = false;
  holdsWholeSchedule_ = true;
  newSchedule_ = false;
}

bool StoreSession::RetryDue() {
  if (--retryCountdown_ > 0) return false;
  retryCountdown_ = kRetrySeconds;
  return true;
}

void StoreSession::AfterTick(bool launched) {
  if (!registry_) return;
  if (launched && checkpointWaits_ < kCheckpointMaxWaits) {
    ++checkpointWaits_;
    return;
  }
  checkpointWaits_ = 0;
  registry_->Checkpoint();
}

}  // namespace planora
