#pragma once
// Tones through the Windows Beep service, pauses through Sleep.

#include "tone_sequence.h"

namespace beeper {

class BeepToneOutput final : public ToneOutput {
 public:
  // Returns when the tone has ended. Where Beep cannot sound (no speaker, no
  // sound device) it fails at once; its result is not looked at, so such a
  // tone is passed over in silence and the pause after it still follows.
  void PlayTone(int frequencyHz, int lengthMs) override;
  void Pause(int lengthMs) override;
};

}  // namespace beeper
