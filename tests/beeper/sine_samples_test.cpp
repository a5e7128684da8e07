// The samples a tone sends to the sound device.

#include "sine_samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numbers>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "tone_sequence.h"

namespace beeper {
namespace {

// Frequency measured from the rising zero crossings: whole periods between
// the first and the last one.
double MeasuredFrequency(std::span<const std::int16_t> samples, int sampleRate) {
  int first = -1, last = -1, rises = 0;
  for (std::size_t n = 1; n < samples.size(); ++n) {
    if (samples[n - 1] < 0 && samples[n] >= 0) {
      if (first < 0) first = static_cast<int>(n);
      last = static_cast<int>(n);
      ++rises;
    }
  }
  if (rises < 2) return 0;
  return static_cast<double>(rises - 1) * sampleRate / (last - first);
}

int PeakOf(std::span<const std::int16_t> samples) {
  int peak = 0;
  for (std::int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

TEST(SineSamples, FrameCountIsTheToneLengthAtTheSampleRate) {
  EXPECT_EQ(FrameCount(250, 48000), 12000);
  EXPECT_EQ(FrameCount(250, 44100), 11025);
  EXPECT_EQ(FrameCount(1, 44100), 44);  // rounded down
  EXPECT_EQ(SineSamples(500, 250).size(), 12000u);
  EXPECT_EQ(SineSamples(500, 250, 44100).size(), 11025u);
  EXPECT_TRUE(SineSamples(500, 0).empty());
}

// Every tone of the alert, at the device rate and at a rate that does not
// divide into whole periods.
struct ToneAtRate {
  Tone tone;
  int sampleRate;
};

void PrintTo(const ToneAtRate& c, std::ostream* os) { *os << c.tone.frequencyHz << " Hz at " << c.sampleRate; }

class AlertToneSamples : public testing::TestWithParam<ToneAtRate> {
 protected:
  const Tone& tone() const { return GetParam().tone; }
  int rate() const { return GetParam().sampleRate; }
  std::vector<std::int16_t> samples() const { return SineSamples(tone().frequencyHz, tone().lengthMs, rate()); }
};

TEST_P(AlertToneSamples, HaveTheToneLength) {
  EXPECT_EQ(samples().size(), static_cast<std::size_t>(rate() * tone().lengthMs / 1000));
}

TEST_P(AlertToneSamples, HaveTheToneFrequency) {
  EXPECT_NEAR(MeasuredFrequency(samples(), rate()), tone().frequencyHz, 0.01 * tone().frequencyHz);
}

TEST_P(AlertToneSamples, FadeInAndOutAroundFullLevel) {
  const std::vector<std::int16_t> s = samples();
  const std::size_t ms = static_cast<std::size_t>(rate() / 1000);
  const std::span<const std::int16_t> all(s);

  EXPECT_EQ(s.front(), 0);
  EXPECT_EQ(s.back(), 0);
  // Quiet in the first and the last millisecond of the fades ...
  EXPECT_LT(PeakOf(all.first(ms)), kPeak / 4);
  EXPECT_LT(PeakOf(all.last(ms)), kPeak / 4);
  // ... and at full level between them (within the sampling of the crest).
  EXPECT_GE(PeakOf(all.subspan(10 * ms, s.size() - 20 * ms)), 0.99 * kPeak);
}

TEST_P(AlertToneSamples, NeverJumpMoreThanTheSineCan) {
  // The largest step of a sine of this frequency: anything bigger is a click.
  const double steepest = kPeak * 2 * std::numbers::pi * tone().frequencyHz / rate() + 1;
  const std::vector<std::int16_t> s = samples();
  for (std::size_t n = 1; n < s.size(); ++n) ASSERT_LE(std::abs(s[n] - s[n - 1]), steepest) << "at frame " << n;
}

std::vector<ToneAtRate> AlertTonesAt(std::initializer_list<int> rates) {
  std::vector<ToneAtRate> cases;
  for (int rate : rates)
    for (const Tone& tone : AlertTones()) cases.push_back({tone, rate});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Alert, AlertToneSamples, testing::ValuesIn(AlertTonesAt({kSampleRate, 44100})),
                         [](const testing::TestParamInfo<ToneAtRate>& info) {
                           return std::to_string(info.param.tone.frequencyHz) + "Hz_at_" +
                                  std::to_string(info.param.sampleRate);
                         });

TEST(SineSamples, ToneShorterThanTwoFadesStillStartsAndEndsSilent) {
  const std::vector<std::int16_t> s = SineSamples(500, 3);
  ASSERT_EQ(s.size(), 144u);
  EXPECT_EQ(s.front(), 0);
  EXPECT_EQ(s.back(), 0);
  EXPECT_GT(PeakOf(s), 0);
}

}  // namespace
}  // namespace beeper
