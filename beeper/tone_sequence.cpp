#include "tone_sequence.h"

#include <exception>

namespace beeper {

void PlayAlert(ToneOutput& output) {
  for (const Tone& tone : AlertTones()) {
    try {
      output.PlayTone(tone.frequencyHz, tone.lengthMs);
    } catch (const std::exception&) {
      // No sound output, or the device refused: the alert stays silent for
      // this tone and keeps its rhythm.
    }
    output.Pause(tone.pauseAfterMs);
  }
}

}  // namespace beeper
