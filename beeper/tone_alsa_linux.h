#pragma once
// Tones through ALSA's "default" playback device, pauses as a plain sleep of
// the one thread.

#include "tone_sequence.h"

namespace beeper {

class AlsaToneOutput final : public ToneOutput {
 public:
  // Keeps ALSA's own error messages off the console for the life of the program.
  AlsaToneOutput();
  // Frees the configuration ALSA keeps cached between opens.
  ~AlsaToneOutput() override;
  AlsaToneOutput(const AlsaToneOutput&) = delete;
  AlsaToneOutput& operator=(const AlsaToneOutput&) = delete;

  // Opens the device for this tone only, so one that is busy or missing costs
  // that tone alone; plays the samples, waits until the device has sounded
  // them all, then closes it.
  void PlayTone(int frequencyHz, int lengthMs) override;
  void Pause(int lengthMs) override;
};

}  // namespace beeper
