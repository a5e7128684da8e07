#pragma once
// The five descending tones of the alert and the seam through which they sound.
// Nothing here touches a sound device or a clock: each platform plugs its own
// tone and pause services into `ToneOutput`.

#include <array>

namespace beeper {

struct Tone {
  int frequencyHz;
  int lengthMs;
  int pauseAfterMs;
};

inline constexpr int kToneCount = 5;

// Tone i (0-based) sounds at 500 - 50 * i Hz for 250 ms and is followed by
// 1000 ms of quiet, the last tone included.
constexpr std::array<Tone, kToneCount> AlertTones() {
  std::array<Tone, kToneCount> tones{};
  for (int i = 0; i < kToneCount; ++i) tones[i] = Tone{500 - 50 * i, 250, 1000};
  return tones;
}

// A platform's means of sounding a tone and of waiting.
class ToneOutput {
 public:
  virtual ~ToneOutput() = default;
  // Returns once the tone has ended. Throws std::runtime_error when it cannot
  // be played; the alert passes such a tone over.
  virtual void PlayTone(int frequencyHz, int lengthMs) = 0;
  virtual void Pause(int lengthMs) = 0;
};

// Sounds the whole alert: every tone, then its pause, whether or not the tone
// could be played.
void PlayAlert(ToneOutput& output);

}  // namespace beeper
