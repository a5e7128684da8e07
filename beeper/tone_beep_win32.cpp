#include "tone_beep_win32.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace beeper {

void BeepToneOutput::PlayTone(int frequencyHz, int lengthMs) {
  Beep(static_cast<DWORD>(frequencyHz), static_cast<DWORD>(lengthMs));
}

void BeepToneOutput::Pause(int lengthMs) { Sleep(static_cast<DWORD>(lengthMs)); }

}  // namespace beeper
