#include "shell_execute_error_win32.h"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <string>

namespace planora {
namespace {

struct AnswerRow {
  std::intptr_t answer;
  DWORD systemError;
  const char* text;  // null: the system's own code, which the system words
};

// Every answer at or below 32 that the shell documents, and two of the
// system's own codes that it passes through.
const AnswerRow kAnswers[] = {
    {0, ERROR_NOT_ENOUGH_MEMORY, "out of memory or resources"},
    {ERROR_FILE_NOT_FOUND, ERROR_FILE_NOT_FOUND, nullptr},
    {ERROR_PATH_NOT_FOUND, ERROR_PATH_NOT_FOUND, nullptr},
    {ERROR_BAD_FORMAT, ERROR_BAD_FORMAT, nullptr},
    {SE_ERR_ACCESSDENIED, ERROR_ACCESS_DENIED, nullptr},  // the same number
    {SE_ERR_SHARE, ERROR_SHARING_VIOLATION, "sharing violation (SE_ERR_SHARE)"},
    {SE_ERR_ASSOCINCOMPLETE, ERROR_NO_ASSOCIATION,
     "the file type's association is incomplete (SE_ERR_ASSOCINCOMPLETE)"},
    {SE_ERR_DDETIMEOUT, ERROR_DDE_FAIL, "the DDE request timed out (SE_ERR_DDETIMEOUT)"},
    {SE_ERR_DDEFAIL, ERROR_DDE_FAIL, "the DDE transaction failed (SE_ERR_DDEFAIL)"},
    {SE_ERR_DDEBUSY, ERROR_DDE_FAIL, "other DDE transactions were in progress (SE_ERR_DDEBUSY)"},
    {SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION, "no program is associated with the file type (SE_ERR_NOASSOC)"},
    {SE_ERR_DLLNOTFOUND, ERROR_DLL_NOT_FOUND, "a library was not found (SE_ERR_DLLNOTFOUND)"},
};

TEST(ShellExecuteError, EachAnswerHasItsWordsAndItsSystemError) {
  for (const AnswerRow& row : kAnswers) {
    EXPECT_EQ(ShellExecuteSystemError(row.answer), row.systemError) << "answer " << row.answer;
    const char* text = ShellExecuteErrorText(row.answer);
    if (row.text == nullptr) {
      EXPECT_EQ(text, nullptr) << "answer " << row.answer;
    } else {
      ASSERT_NE(text, nullptr) << "answer " << row.answer;
      EXPECT_EQ(std::string(text), row.text);
    }
  }
}

}  // namespace
}  // namespace planora
