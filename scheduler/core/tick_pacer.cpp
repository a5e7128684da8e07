#include "tick_pacer.h"

#include "civil_date.h"

namespace planora {

namespace {

// Why real time and local time parted from one reading to the next, judged by
// the steady counts: a suspend advances the count since boot but not the
// awake one; a change of the clock moves UTC but neither count.
LateReason GapReason(long long utcMs, long long awakeMs, long long sinceBootMs) {
  if ((sinceBootMs - awakeMs) * 2 > utcMs) return LateReason::Resume;
  if ((utcMs - sinceBootMs) * 2 > utcMs) return LateReason::TimeStep;
  return LateReason::Stall;
}

}  // namespace

TickPlan TickPacer::Plan(const ClockReading& reading) {
  TickPlan plan;
  plan.reading = reading;
  const long long second = LocalSeconds(reading.local);
  const long long utcMs = LocalMilliseconds(reading.local) - reading.utcOffsetSeconds * 1000LL;
  const long long previousUtcMs = previousUtcMs_;
  const int previousOffset = previousOffset_;
  const long long awakeMs = reading.awakeMs - previousAwakeMs_;
  const long long sinceBootMs = reading.sinceBootMs - previousSinceBootMs_;
  const bool first = !any_;
  any_ = true;
  previousUtcMs_ = utcMs;
  previousOffset_ = reading.utcOffsetSeconds;
  previousAwakeMs_ = reading.awakeMs;
  previousSinceBootMs_ = reading.sinceBootMs;

  if (first) {
    served_ = second;
    plan.serveNow = true;
    return plan;
  }

  const long long realMs = utcMs - previousUtcMs;
  if (second <= served_) {
    // Local time has not passed the last served second. Only a clock set
    // back by hand, far enough, starts afresh; a small step back and the
    // hour that the end of daylight-saving time repeats wait.
    const bool steppedBack = realMs < 0 && reading.utcOffsetSeconds == previousOffset;
    if (steppedBack && served_ - second >= kStepBackToleranceSeconds) {
      served_ = second;
      plan.serveNow = true;
    }
    return plan;
  }

  const long long forward = second - served_;
  // Real seconds from the previous reading to this one, counted on UTC.
  const long long realSeconds = FloorDiv(utcMs, 1000) - FloorDiv(previousUtcMs, 1000);
  if (forward > 1) {
    if (realSeconds <= kSmallGapSeconds) {
      plan.reason = reading.utcOffsetSeconds > previousOffset ? LateReason::DaylightSaving
                                                              : GapReason(realMs, awakeMs, sinceBootMs);
      plan.late.reserve(static_cast<std::size_t>(forward - 1));
      for (long long late = served_ + 1; late < second; ++late) plan.late.push_back(FromLocalSeconds(late));
    } else {
      plan.reason = GapReason(realMs, awakeMs, sinceBootMs);
      plan.largeGap = true;
      plan.gapAfter = FromLocalSeconds(served_);
      plan.gapSeconds = forward;
    }
  }
  served_ = second;
  plan.serveNow = true;
  return plan;
}

bool TickPacer::ShouldTick(const DateTime& now) {
  const long long second = LocalSeconds(now);
  if (any_ && second <= served_ && served_ - second < kStepBackToleranceSeconds) return false;
  any_ = true;
  served_ = second;
  return true;
}

}  // namespace planora
