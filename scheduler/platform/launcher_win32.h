#pragma once
// Launching on Windows with an owner window: the shell's messages and any
// window it shows on the way (a missing program's error, the choice of a
// program for a document) belong to that window.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

#include "history.h"

namespace planora {

// Launch (launcher.h) with `owner` as the shell's owner window; nullptr for none.
LaunchResult Launch(HWND owner, const std::string& file, const std::string& parameters);

}  // namespace planora
