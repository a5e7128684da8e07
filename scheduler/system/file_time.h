#pragma once
// Windows counts time (a FILETIME, a waitable timer's absolute due time) in
// 100-nanosecond units since 1601-01-01 UTC; planora counts whole seconds
// since 1970-01-01 UTC. The arithmetic between the two, free of any Windows
// header, so that it is tested on every system.

namespace planora {

// Seconds from 1601-01-01 to 1970-01-01: 369 years, 89 of them leap years.
inline constexpr long long kFileTimeEpochSeconds = 11'644'473'600LL;

inline constexpr long long kFileTimeUnitsPerSecond = 10'000'000LL;

// The 100-nanosecond units since 1601 of a moment `utcSeconds` since 1970.
constexpr long long FileTimeUnitsAt(long long utcSeconds) {
  return (utcSeconds + kFileTimeEpochSeconds) * kFileTimeUnitsPerSecond;
}

// The whole seconds since 1970 of `units` since 1601, the part of a second
// dropped (as the seconds since 1601 drop it, before the epoch's shift).
constexpr long long UtcSecondsAtFileTime(unsigned long long units) {
  return static_cast<long long>(units / static_cast<unsigned long long>(kFileTimeUnitsPerSecond)) -
         kFileTimeEpochSeconds;
}

}  // namespace planora
