#include "app_data_folders_win32.h"

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <optional>
#include <string>

namespace planora {
namespace {

// Sets (or, with null, removes) an environment variable until the end of
// the scope, and puts back what was there.
class ScopedVariable {
 public:
  ScopedVariable(const wchar_t* name, const wchar_t* value) : name_(name) {
    wchar_t before[32768];
    if (const DWORD length = GetEnvironmentVariableW(name, before, 32768); length > 0 && length < 32768) {
      before_ = std::wstring(before, length);
    }
    SetEnvironmentVariableW(name, value);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  ~ScopedVariable() { SetEnvironmentVariableW(name_, before_ ? before_->c_str() : nullptr); }

 private:
  const wchar_t* name_;
  std::optional<std::wstring> before_;
};

struct FolderRow {
  const wchar_t* variable;
  std::wstring (*lookUp)();
};

const FolderRow kFolders[] = {
    {L"LOCALAPPDATA", LocalAppDataFolder},
    {L"APPDATA", RoamingAppDataFolder},
};

TEST(AppDataFolders, TheEnvironmentComesFirst) {
  for (const FolderRow& row : kFolders) {
    const ScopedVariable variable(row.variable, L"Z:\\elsewhere");
    EXPECT_EQ(row.lookUp(), L"Z:\\elsewhere");
    // Longer than MAX_PATH: read whole, not cut.
    const std::wstring deep = L"Z:\\" + std::wstring(300, L'd');
    const ScopedVariable longer(row.variable, deep.c_str());
    EXPECT_EQ(row.lookUp(), deep);
  }
}

TEST(AppDataFolders, WithoutTheVariableTheShellSays) {
  for (const FolderRow& row : kFolders) {
    const ScopedVariable variable(row.variable, nullptr);
    EXPECT_FALSE(row.lookUp().empty());
  }
  // Two different folders, not one looked up twice.
  EXPECT_NE(LocalAppDataFolder(), RoamingAppDataFolder());
}

}  // namespace
}  // namespace planora
