#include "device_file.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdexcept>
#include <string>

#include "app_data_folders_win32.h"
#include "file_handle_win32.h"
#include "make_folder_win32.h"
#include "only_user_security_win32.h"
#include "path_text_win32.h"
#include "system_message_win32.h"
#include "user_instance_win32.h"

namespace planora::remote {

namespace {

[[noreturn]] void Cannot(std::string_view what, const std::filesystem::path& path, DWORD error) {
  throw std::runtime_error(std::string(what) + " " + PathText(path) + ": " + SystemMessage(error));
}

}  // namespace

std::filesystem::path DefaultDeviceFilePath() {
  const std::wstring folder = planora::RoamingAppDataFolder();
  if (folder.empty()) throw std::runtime_error("Cannot find the folder of this user's application data (APPDATA)");
  return std::filesystem::path(folder) / L"planora" / L"remote-devices";
}

std::vector<DeviceRecord> ReadDeviceFile(const std::filesystem::path& path) {
  planora::FileHandle file(
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {};
    Cannot("Cannot read", path, error);
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) Cannot("Cannot read", path, GetLastError());
    if (got == 0) break;
    text.append(buffer, got);
  }
  return ParseDeviceFile(text);
}

void WriteDeviceFile(const std::filesystem::path& path, const std::vector<DeviceRecord>& devices) {
  // %APPDATA% grants the user (and SYSTEM and the administrators) alone;
  // planora's folder and the file itself get a protected DACL of the user's
  // SID alone all the same, so that a profile with wider rights (a folder
  // redirected to a share) never lets others read the hashes.
  OnlyUserSecurity security(planora::CurrentUserSid());
  const std::filesystem::path folder = path.parent_path();
  // Made before (by an earlier write) it stays as it is.
  if (const DWORD error = planora::MakeFolder(folder.native(), security.attributes()); error != ERROR_SUCCESS) {
    Cannot("Cannot write", folder, error);
  }
  const std::string text = DeviceFileText(devices);
  std::filesystem::path temporary = path;
  temporary += L".new";
  // A file left by a write that failed goes first: CREATE_NEW applies our
  // DACL, which opening an existing file would not.
  DeleteFileW(temporary.c_str());
  planora::FileHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, security.attributes(), CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) Cannot("Cannot write", temporary, GetLastError());
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD wrote = 0;
    if (!WriteFile(file.get(), text.data() + done, static_cast<DWORD>(text.size() - done), &wrote, nullptr)) {
      const DWORD error = GetLastError();
      file.Close();
      DeleteFileW(temporary.c_str());
      Cannot("Cannot write", path, error);
    }
    done += wrote;
  }
  if (!FlushFileBuffers(file.get()) || !file.Close()) {
    const DWORD error = GetLastError();
    DeleteFileW(temporary.c_str());
    Cannot("Cannot write", path, error);
  }
  // The renamed file keeps the DACL that it was made with.
  if (!MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    DeleteFileW(temporary.c_str());
    Cannot("Cannot write", path, error);
  }
}

}  // namespace planora::remote
