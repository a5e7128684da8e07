// The side files through the Windows file API: bytes as they are, no
// translation of line breaks or code pages.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdexcept>

#include "text_files.h"

namespace planora {

namespace {

// Closes the handle on every way out.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (Valid()) CloseHandle(handle_);
  }
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  // Closes now, so that an error of the close itself is seen.
  bool Close() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_;
};

}  // namespace

bool DiskTextFiles::Exists(const std::string& name) {
  const DWORD attributes = GetFileAttributesA(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string DiskTextFiles::ReadAll(const std::string& name) {
  const auto fail = [&] { return std::runtime_error("Cannot open file " + name); };
  // Others may read alongside, but nobody may write while we read, so the
  // text is never half of an old file and half of a new one. A folder does
  // not open (that would need FILE_FLAG_BACKUP_SEMANTICS).
  FileHandle file(CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) throw fail();

  std::string bytes;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file.get(), &size) && size.QuadPart > 0) bytes.reserve(static_cast<std::size_t>(size.QuadPart));
  char buffer[64 * 1024];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) throw fail();
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  return bytes;
}

void DiskTextFiles::WriteAll(const std::string& name, std::string_view bytes) {
  const auto fail = [&] { return std::runtime_error("Cannot create file " + name); };
  // Created when absent, truncated when present. A read-only file, a folder
  // we may not write in, or a file another program holds open all refuse.
  FileHandle file(
      CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) throw fail();
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD put = 0;
    if (!WriteFile(file.get(), bytes.data(), chunk, &put, nullptr) || put == 0) throw fail();
    bytes.remove_prefix(put);
  }
  if (!file.Close()) throw fail();
}

}  // namespace planora
