#pragma once
// Making folders on Windows: one folder with the security that the caller
// gives it, or every folder on the way to a file.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

namespace planora {

// Makes `folder` (its parent must be there) with `security`, or the
// default security when null. ERROR_SUCCESS when it was made or is a folder
// already (which keeps its own security), ERROR_DIRECTORY when a file stands
// in its place, else the error that CreateDirectoryW gave.
DWORD MakeFolder(const std::wstring& folder, SECURITY_ATTRIBUTES* security);

// Makes every folder on the way to `file` that is not there yet, with the
// default security. Whatever fails shows when the file is opened.
void MakeFoldersFor(const std::wstring& file);

}  // namespace planora
