#include "power_keeper.h"

#include "civil_date.h"

namespace planora {

std::string SlotText(const Schedule& schedule, int slot) {
  return "slot " + std::to_string(slot) + " \"" + QuotedText(schedule.Recording(slot).name) + '"';
}

PowerKeeper::~PowerKeeper() {
  if (request_ != Request::None) Release();
}

void PowerKeeper::Update(const Schedule& schedule, const std::set<int>& running, const ClockReading& now) {
  if (power_ == nullptr) return;  // nothing to ask, nothing to write down
  const long long nowLocal = LocalSeconds(now.local);
  // The next start moves on once its second has passed, and may come sooner
  // after the clock went back.
  if (stale_ || (next_ && nowLocal >= nextLocal_) || nowLocal < lookedUpAt_) LookUpNextStart(schedule, nowLocal);

  const long long nowUtc = nowLocal - now.utcOffsetSeconds;
  // Woken for a start (or as near to it as the wake time): awake until it.
  const bool waking = wakeUtc_ && nowUtc >= *wakeUtc_ && nowUtc < nextUtc_;
  const bool wanted = !running.empty() || waking;
  if (wanted && request_ == Request::None) {
    Ask(SlotText(schedule, running.empty() ? next_->slot : *running.begin()));
  } else if (!wanted && request_ != Request::None) {
    Release();
  }
}

void PowerKeeper::LookUpNextStart(const Schedule& schedule, long long nowLocal) {
  stale_ = false;
  lookedUpAt_ = nowLocal;
  next_ = NextRecordingStart(schedule, FromLocalSeconds(nowLocal));
  std::optional<long long> wake;
  if (next_) {
    nextLocal_ = LocalSeconds(next_->when);
    nextUtc_ = power_->UtcSecondsOf(next_->when);
    wake = nextUtc_ - kWakeLeadSeconds;
  }
  if (wakeSet_ && wake == wakeUtc_) return;
  wakeSet_ = true;
  wakeUtc_ = wake;
  power_->WakeAt(wake);
  if (!wake) {
    Write("wake time none");
    return;
  }
  // The wake's local time, under the offset of the start it wakes for.
  const int offset = static_cast<int>(nextLocal_ - nextUtc_);
  const LocalMoment at{FromLocalSeconds(*wake + offset), offset};
  const std::string slot = SlotText(schedule, next_->slot);
  Write("wake time " + MomentText(at) + " for " + slot);
  // Whether the power plan lets that wake happen, read each time a wake is set.
  if (!power_->HasWakeTimerSetting()) return;
  if (const auto line = wakeTimers_.Note(WakeTimersOf(power_->ReadWakeTimers()), slot)) Write(*line);
}

void PowerKeeper::Ask(const std::string& why) {
  request_ = Request::Asked;
  power_->HoldAwake(why, [this, why](bool held, const std::string& failure) {
    request_ = held ? Request::Held : Request::Refused;
    Write("keep awake for " + why + (held ? ": taken" : ": not taken: " + failure));
  });
}

void PowerKeeper::Release() {
  power_->ReleaseAwake();
  if (request_ == Request::Held) Write("keep awake: released");
  request_ = Request::None;
}

void PowerKeeper::Write(const std::string& text) {
  if (history_ == nullptr) return;
  const ClockReading now = clock_.Read();
  history_->Append(NoteLine({now.local, now.utcOffsetSeconds}, text));
}

}  // namespace planora
