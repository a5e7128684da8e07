#include "make_folder_win32.h"

namespace planora {

DWORD MakeFolder(const std::wstring& folder, SECURITY_ATTRIBUTES* security) {
  if (CreateDirectoryW(folder.c_str(), security)) return ERROR_SUCCESS;
  const DWORD error = GetLastError();
  if (error != ERROR_ALREADY_EXISTS) return error;
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return ERROR_DIRECTORY;
  return ERROR_SUCCESS;
}

void MakeFoldersFor(const std::wstring& file) {
  // From the second character: a leading separator (a UNC name's, or the
  // root's) is no folder to make.
  for (std::size_t separator = file.find_first_of(L"\\/", 1); separator != std::wstring::npos;
       separator = file.find_first_of(L"\\/", separator + 1)) {
    CreateDirectoryW(file.substr(0, separator).c_str(), nullptr);
  }
}

}  // namespace planora
