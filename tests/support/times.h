#pragma once
// Times of day written the short way in tests.

#include "time_of_day.h"

namespace planora::test {

inline constexpr TimeOfDay At(int h, int m, int s = 0, int ms = 0) { return TimeOfDay::FromHms(h, m, s, ms); }

// `t` moved on by `seconds`, across midnight too.
inline constexpr TimeOfDay Plus(TimeOfDay t, int seconds) { return TimeOfDay{(t.ms + seconds * 1000) % 86'400'000}; }

}  // namespace planora::test
