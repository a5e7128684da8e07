#pragma once
// The system's own words for a Windows error code.

#include <windows.h>

#include <string>

namespace planora {

// The system's text for an error code, without the line break at its end;
// "" where the system has none.
std::string SystemMessage(DWORD code);

}  // namespace planora
