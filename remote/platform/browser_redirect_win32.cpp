#include "browser_redirect.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "app_data_folders_win32.h"
#include "file_handle_win32.h"
#include "make_folder_win32.h"
#include "only_user_security_win32.h"
#include "path_text_win32.h"
#include "redirect_page.h"
#include "shell_execute_error_win32.h"
#include "system_message_win32.h"
#include "user_instance_win32.h"

namespace planora::remote {

namespace {

std::runtime_error Failure(const std::string& reason) {
  return std::runtime_error("Cannot open the browser: " + reason);
}

std::runtime_error Failure(const std::filesystem::path& path, DWORD error) {
  return Failure(PathText(path) + ": " + SystemMessage(error));
}

// %LOCALAPPDATA%\planora, beside the history, made for the user alone where
// it is missing.
std::filesystem::path RedirectFolder(OnlyUserSecurity& security) {
  const std::wstring local = planora::LocalAppDataFolder();
  if (local.empty()) throw Failure("cannot find the folder of this user's local application data (LOCALAPPDATA)");
  const std::filesystem::path folder = std::filesystem::path(local) / L"planora";
  if (const DWORD error = planora::MakeFolder(folder.native(), security.attributes()); error != ERROR_SUCCESS) {
    throw Failure(folder, error);
  }
  return folder;
}

// Writes `page` to a new file in `folder`; its path. CREATE_NEW gives the
// file our DACL (of the user's SID alone, protected from the folder's
// entries) and refuses a name that is taken, a link included, so that
// nothing another program put there is written through.
std::filesystem::path WritePage(const std::filesystem::path& folder, const std::string& page, RandomSource& random,
                                OnlyUserSecurity& security) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::filesystem::path path = folder / RedirectFileName(random);
    planora::FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, security.attributes(), CREATE_NEW,
                                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      throw Failure(path, error);
    }
    std::size_t done = 0;
    DWORD error = ERROR_SUCCESS;
    while (error == ERROR_SUCCESS && done < page.size()) {
      DWORD wrote = 0;
      if (!WriteFile(file.get(), page.data() + done, static_cast<DWORD>(page.size() - done), &wrote, nullptr)) {
        error = GetLastError();
      }
      done += wrote;
    }
    if (!file.Close() && error == ERROR_SUCCESS) error = GetLastError();
    if (error != ERROR_SUCCESS) {
      DeleteFileW(path.c_str());
      throw Failure(path, error);
    }
    return path;
  }
  throw Failure("no free file name in " + PathText(folder));
}

// The file's path alone, opened as a double click would (the program that
// the user chose for .html files). The shell may use COM for it, in an
// apartment of the calling thread's own.
void Open(const std::filesystem::path& file) {
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const INT_PTR answer =
      reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (SUCCEEDED(com)) CoUninitialize();
  if (answer <= 32) throw std::runtime_error(SystemMessage(planora::ShellExecuteSystemError(answer)));
}

}  // namespace

BrowserRedirect::BrowserRedirect(std::string_view url, RandomSource& random, std::chrono::milliseconds lifetime,
                                 BrowserOpener open) {
  std::optional<OnlyUserSecurity> security;
  try {
    security.emplace(planora::CurrentUserSid());
  } catch (const std::runtime_error& error) {
    throw Failure(error.what());
  }
  file_ = WritePage(RedirectFolder(*security), RedirectPage(url), random, *security);
  try {
    try {
      if (open) {
        open(file_);
      } else {
        Open(file_);
      }
    } catch (const std::runtime_error& error) {
      throw Failure(error.what());
    }
    remover_ = std::jthread([this, lifetime](std::stop_token stop) {
      std::unique_lock lock(mutex_);
      ended_.wait_for(lock, stop, lifetime, [] { return false; });  // until the time is up, or the end
      DeleteFileW(file_.c_str());
    });
  } catch (...) {
    DeleteFileW(file_.c_str());
    throw;
  }
}

BrowserRedirect::~BrowserRedirect() {
  remover_.request_stop();
  if (remover_.joinable()) remover_.join();
  // A browser that still holds the file open without sharing its deletion
  // keeps it: nothing more can be done then.
  DeleteFileW(file_.c_str());
}

}  // namespace planora::remote
