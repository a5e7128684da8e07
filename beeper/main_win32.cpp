// beeper on Windows: the five alert tones through Beep, then exit code 0.
// A console program that writes nothing; arguments and input are ignored.

#include "tone_beep_win32.h"
#include "tone_sequence.h"

int main() {
  beeper::BeepToneOutput output;
  beeper::PlayAlert(output);
  return 0;
}
