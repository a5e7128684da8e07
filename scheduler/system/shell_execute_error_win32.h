#pragma once
// What ShellExecute's answers at or below 32 mean. The small ones are the
// system's own error codes (file or path not found, access denied, not a
// valid program); the SE_ERR_ ones are the shell's, and one table gives each
// both its words and the system error that stands for it.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>

namespace planora {

// The shell's words for `answer` with its name ("no program is associated
// with the file type (SE_ERR_NOASSOC)"); null for an answer that is a system
// error code of its own, whose words the system gives.
const char* ShellExecuteErrorText(std::intptr_t answer);

// `answer` as a system error code, for the system's words of it.
DWORD ShellExecuteSystemError(std::intptr_t answer);

}  // namespace planora
