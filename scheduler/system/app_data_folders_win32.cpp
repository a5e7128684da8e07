#include "app_data_folders_win32.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <shlobj.h>  // after windows.h, which it needs

namespace planora {

namespace {

// The environment first, as the user or a test may have set it; the shell
// knows the folder of a profile whose environment lacks the variable.
std::wstring EnvironmentOrShellFolder(const wchar_t* variableName, int shellFolder) {
  std::wstring variable(MAX_PATH, L'\0');
  DWORD length = GetEnvironmentVariableW(variableName, variable.data(), static_cast<DWORD>(variable.size()));
  if (length >= variable.size()) {
    variable.resize(length);
    length = GetEnvironmentVariableW(variableName, variable.data(), static_cast<DWORD>(variable.size()));
  }
  if (length > 0 && length < variable.size()) {
    variable.resize(length);
    return variable;
  }
  if (wchar_t known[MAX_PATH]; SUCCEEDED(SHGetFolderPathW(nullptr, shellFolder, nullptr, 0, known))) return known;
  return {};
}

}  // namespace

std::wstring LocalAppDataFolder() { return EnvironmentOrShellFolder(L"LOCALAPPDATA", CSIDL_LOCAL_APPDATA); }

std::wstring RoamingAppDataFolder() { return EnvironmentOrShellFolder(L"APPDATA", CSIDL_APPDATA); }

}  // namespace planora
