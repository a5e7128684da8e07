// The side files through the Windows file API: bytes as they are, no
// translation of line breaks or code pages.

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "file_handle_win32.h"
#include "text_files.h"

namespace planora {

namespace {

// A temporary file that is deleted again unless it was moved into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!path_.empty()) DeleteFileA(path_.c_str());
  }
  const std::string& path() const { return path_; }
  void Keep() { path_.clear(); }

 private:
  std::string path_;
};

// How the open file looks: its volume, file index, size and times (in the
// file system's own units: they are compared, never converted).
bool LookOf(HANDLE file, DiskTextFiles::SyncedLook& look) {
  BY_HANDLE_FILE_INFORMATION info{};
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandle(file, &info) ||
      !GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) {
    return false;
  }
  look.device = info.dwVolumeSerialNumber;
  look.inode = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  look.size = static_cast<long long>((static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  look.modifiedTime = basic.LastWriteTime.QuadPart;
  look.changedTime = basic.ChangeTime.QuadPart;
  return true;
}

// Opened to be read or looked at, sharing everything with other programs.
HANDLE OpenShared(const std::string& name, DWORD access) {
  return CreateFileA(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Whether the file at `name` still looks as `synced` and holds exactly `bytes`.
bool HoldsAsSynced(const std::string& name, std::string_view bytes, const DiskTextFiles::SyncedLook& synced) {
  FileHandle file(OpenShared(name, GENERIC_READ));
  DiskTextFiles::SyncedLook look;
  if (!file.Valid() || !LookOf(file.get(), look) || !(look == synced) ||
      look.size != static_cast<long long>(bytes.size())) {
    return false;
  }
  std::string held(bytes.size(), '\0');
  std::size_t got = 0;
  while (got < held.size()) {
    const std::size_t left = held.size() - got;
    DWORD read = 0;
    if (!ReadFile(file.get(), held.data() + got, left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left), &read,
                  nullptr) ||
        read == 0) {
      return false;
    }
    got += read;
  }
  return held == bytes;
}

// The folder that holds `name`: what comes before its last separator, the
// current folder of its drive for "C:memo.txt", else the current folder.
std::string FolderOf(const std::string& name) {
  const std::size_t separator = name.find_last_of("\\/");
  if (separator == std::string::npos) return name.size() >= 2 && name[1] == ':' ? name.substr(0, 2) : ".";
  // A root ("\\", "C:\\") keeps its separator.
  if (separator == 0 || (separator == 2 && name[1] == ':')) return name.substr(0, separator + 1);
  return name.substr(0, separator);
}

}  // namespace

bool DiskTextFiles::Exists(const std::string& name) {
  const DWORD attributes = GetFileAttributesA(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string DiskTextFiles::ReadAll(const std::string& name, std::size_t maxBytes) {
  const auto fail = [&] { return std::runtime_error("Cannot open file " + name); };
  // Others may read alongside, but nobody may write while we read, so the
  // text is never half of an old file and half of a new one. A folder does
  // not open (that would need FILE_FLAG_BACKUP_SEMANTICS).
  FileHandle file(
      CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) throw fail();
  // A pipe or a device (CON, NUL, a serial port) is not a side file.
  if (GetFileType(file.get()) != FILE_TYPE_DISK) {
    throw std::runtime_error("Cannot open file " + name + ": not a regular file");
  }

  // One byte past the limit tells the caller that the file is longer.
  const std::size_t limit = maxBytes + 1;
  std::string bytes;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file.get(), &size) && size.QuadPart > 0) {
    bytes.reserve(std::min(static_cast<std::size_t>(size.QuadPart), limit));
  }
  char buffer[64 * 1024];
  while (bytes.size() < limit) {
    DWORD got = 0;
    const auto want = static_cast<DWORD>(std::min(sizeof buffer, limit - bytes.size()));
    if (!ReadFile(file.get(), buffer, want, &got, nullptr)) throw fail();
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  return bytes;
}

void DiskTextFiles::WriteAll(const std::string& name, std::string_view bytes) {
  const auto fail = [&] { return std::runtime_error("Cannot create file " + name); };
  // The bytes go to a temporary file beside the target, reach the disk, and
  // only then take the target's place in one move: a full disk, a crash or a
  // kill on the way leaves the old file whole, never an empty one. A folder
  // and a read-only file are not replaced (Windows' move refuses a read-only
  // target, Wine's does not); a folder we may not write in takes no
  // temporary file; the move refuses a file another program holds open
  // without sharing its deletion.
  const DWORD attributes = GetFileAttributesA(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    throw fail();
  }
  // A file that already holds the bytes and still looks as it did when this
  // object last wrote it through to the disk stays: a save comes before
  // every recording start, and the notes rarely change.
  if (const auto known = synced_.find(name); known != synced_.end() && HoldsAsSynced(name, bytes, known->second)) {
    return;
  }
  synced_.erase(name);
  char temporaryName[MAX_PATH];
  if (GetTempFileNameA(FolderOf(name).c_str(), "pln", 0, temporaryName) == 0) throw fail();
  TemporaryFile temporary(temporaryName);

  FileHandle file(CreateFileA(temporary.path().c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) throw fail();
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD put = 0;
    if (!WriteFile(file.get(), bytes.data(), chunk, &put, nullptr) || put == 0) throw fail();
    bytes.remove_prefix(put);
  }
  if (!FlushFileBuffers(file.get()) || !file.Close()) throw fail();
  if (!MoveFileExA(temporary.path().c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    throw fail();
  }
  temporary.Keep();
  RememberSynced(name);
}

void DiskTextFiles::RememberSynced(const std::string& name) {
  FileHandle file(OpenShared(name, FILE_READ_ATTRIBUTES));
  SyncedLook look;
  if (file.Valid() && LookOf(file.get(), look)) {
    synced_[name] = look;
  } else {
    synced_.erase(name);
  }
}

}  // namespace planora
