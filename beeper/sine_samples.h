#pragma once
// The samples of one tone: a sine wave at the exact frequency and length, mono,
// signed 16 bit, with short fades at both ends so the tone starts and stops
// without a click.

#include <cstdint>
#include <vector>

namespace beeper {

inline constexpr int kSampleRate = 48000;     // frames per second
inline constexpr int kFadeMs = 5;             // length of the fade-in and of the fade-out
inline constexpr std::int16_t kPeak = 16384;  // half of full scale: audible, never harsh

// Frames in `lengthMs` milliseconds at `sampleRate`, rounded down.
int FrameCount(int lengthMs, int sampleRate = kSampleRate);

// One sample per frame; the first and the last are silent.
std::vector<std::int16_t> SineSamples(int frequencyHz, int lengthMs, int sampleRate = kSampleRate);

}  // namespace beeper
