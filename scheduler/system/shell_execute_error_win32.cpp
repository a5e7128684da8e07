/*
 * Both functions look the answer up in one table through Find, so an answer's words and its system
 * error come from the same row. An answer without a row counts as a system error code itself: 2
 * gives null for the words and 2 for the code.
 */
#include "shell_execute_error_win32.h"

#include <shellapi.h>  // after windows.h, which it needs

namespace planora {

namespace {

struct ShellError {
  std::intptr_t answer;
  DWORD systemError;
  const char* text;
};

// 0 needs its row because, passed on as a system error code, it would read as ERROR_SUCCESS.
constexpr ShellError kShellErrors[] = {
    {0, ERROR_NOT_ENOUGH_MEMORY, "out of memory or resources"},
    {SE_ERR_SHARE, ERROR_SHARING_VIOLATION, "sharing violation (SE_ERR_SHARE)"},
    {SE_ERR_ASSOCINCOMPLETE, ERROR_NO_ASSOCIATION,
     "the file type's association is incomplete (SE_ERR_ASSOCINCOMPLETE)"},
    {SE_ERR_DDETIMEOUT, ERROR_DDE_FAIL, "the DDE request timed out (SE_ERR_DDETIMEOUT)"},
    {SE_ERR_DDEFAIL, ERROR_DDE_FAIL, "the DDE transaction failed (SE_ERR_DDEFAIL)"},
    {SE_ERR_DDEBUSY, ERROR_DDE_FAIL, "other DDE transactions were in progress (SE_ERR_DDEBUSY)"},
    {SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION, "no program is associated with the file type (SE_ERR_NOASSOC)"},
    {SE_ERR_DLLNOTFOUND, ERROR_DLL_NOT_FOUND, "a library was not found (SE_ERR_DLLNOTFOUND)"},
};

const ShellError* Find(std::intptr_t answer) {
  for (const ShellError& error : kShellErrors) {
    if (error.answer == answer) return &error;
  }
  return nullptr;
}

}  // namespace

// The words are string literals, so the pointer stays valid and the caller must not free it.
const char* ShellExecuteErrorText(std::intptr_t answer) {
  const ShellError* error = Find(answer);
  return error != nullptr ? error->text : nullptr;
}

DWORD ShellExecuteSystemError(std::intptr_t answer) {
  const ShellError* error = Find(answer);
  return error != nullptr ? error->systemError : static_cast<DWORD>(answer);
}

}  // namespace planora
