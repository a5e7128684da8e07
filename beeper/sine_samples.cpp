#include "sine_samples.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace beeper {

int FrameCount(int lengthMs, int sampleRate) {
  return static_cast<int>(static_cast<long long>(lengthMs) * sampleRate / 1000);
}

std::vector<std::int16_t> SineSamples(int frequencyHz, int lengthMs, int sampleRate) {
  const int frames = std::max(FrameCount(lengthMs, sampleRate), 0);
  // A tone shorter than two fades fades in for its first half and out for its second.
  const int fadeFrames = std::max(std::min(FrameCount(kFadeMs, sampleRate), (frames - 1) / 2), 1);
  const double radiansPerFrame = 2.0 * std::numbers::pi * frequencyHz / sampleRate;

  std::vector<std::int16_t> samples(static_cast<std::size_t>(frames));
  for (int n = 0; n < frames; ++n) {
    // Raised-cosine gain: 0 at the first and the last frame, 1 between the fades.
    const double ramp =
        std::min({1.0, static_cast<double>(n) / fadeFrames, static_cast<double>(frames - 1 - n) / fadeFrames});
    const double gain = 0.5 - 0.5 * std::cos(std::numbers::pi * ramp);
    samples[static_cast<std::size_t>(n)] =
        static_cast<std::int16_t>(std::lround(kPeak * gain * std::sin(radiansPerFrame * n)));
  }
  return samples;
}

}  // namespace beeper
