#pragma once
// The active power plan's "Allow wake timers" setting (under Sleep), for
// mains power and for battery. The power plan functions are looked up at
// run time: a Windows (or Wine) without them still runs planora.

#include <optional>

#include "wake_timers.h"

namespace planora {

// The setting's values, or none when powrprof.dll lacks a function or a
// call fails.
std::optional<WakeTimerValues> ReadWakeTimerPlan();

}  // namespace planora
