// The history file on Windows: the program's ANSI texts become UTF-8, and
// every line goes on the end of the file in one write.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

#include "app_data_folders_win32.h"
#include "code_page_text_win32.h"
#include "history_file.h"
#include "make_folder_win32.h"

namespace planora {

namespace {

HANDLE OpenForAppend(const std::wstring& path) {
  // Others may read, write, move and delete it meanwhile.
  return CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

void HistoryFile::Append(const std::string& line) noexcept {
  try {
    std::string record = CodePageToUtf8(line);
    if (record.empty() && !line.empty()) return;
    record += kLineBreak;
    // Lines quote their texts cut short (QuotedText), so none comes near the
    // cap; one that would pass it alone is not written.
    if (record.size() > kMaxBytes) return;
    MakeFoldersFor(path_);
    HANDLE file = OpenForAppend(path_);
    if (file == INVALID_HANDLE_VALUE) return;
    const auto wouldPassCap = [&record](HANDLE open) {
      LARGE_INTEGER size{};
      return GetFileSizeEx(open, &size) && size.QuadPart > 0 &&
             static_cast<std::uintmax_t>(size.QuadPart) + record.size() > kMaxBytes;
    };
    if (wouldPassCap(file)) {
      CloseHandle(file);
      MoveFileExW(path_.c_str(), RotatedPath().c_str(), MOVEFILE_REPLACE_EXISTING);
      file = OpenForAppend(path_);
      if (file == INVALID_HANDLE_VALUE) return;
      // Where the move failed the file is still full: the line is skipped
      // rather than let the file grow past its cap.
      if (wouldPassCap(file)) {
        CloseHandle(file);
        return;
      }
    }
    DWORD written = 0;
    WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
    CloseHandle(file);
  } catch (...) {
    // Out of memory for the line: the history skips it.
  }
}

HistoryPath DefaultHistoryPath() {
  std::wstring folder = LocalAppDataFolder();
  if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
  return folder + L"planora\\history.log";
}

}  // namespace planora
