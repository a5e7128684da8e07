#include "user_instance_win32.h"

#include <sddl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app_data_folders_win32.h"
#include "make_folder_win32.h"
#include "only_user_security_win32.h"
#include "wide_text_win32.h"

namespace planora {

namespace {

// The longest working folder that the section holds, with its zero.
constexpr DWORD kFolderBytes = 32768 * 3;
constexpr std::chrono::milliseconds kPoll{50};
// How often a start that owns the mutex looks again for the lock file, which
// a copy that is ending closes just before it lets go of the mutex.
constexpr std::chrono::milliseconds kFilePoll{10};
// A copy that holds the mutex and has published no folder in this session
// for this long runs in another session (a copy that is starting publishes
// its folder right after it owns the mutex).
constexpr int kPollsForAnotherSession = 4;

std::string MutexName(const std::string& sid) { return "Global\\planora-" + sid; }
std::string FolderName(const std::string& sid) { return "Local\\planora-folder-" + sid; }
std::string CommandName(const std::string& sid) { return "Global\\planora-command-" + sid; }

}  // namespace

std::optional<std::string> UserSidOf(HANDLE process) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return std::nullopt;
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size == 0 ? 1 : size);
  const BOOL read = GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
  CloseHandle(token);
  if (!read) return std::nullopt;
  char* text = nullptr;
  if (!ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) return std::nullopt;
  std::string sid(text);
  LocalFree(text);
  return sid;
}

std::string CurrentUserSid() {
  std::optional<std::string> sid = UserSidOf(GetCurrentProcess());
  if (!sid) throw std::runtime_error("Cannot read this user's identity");
  return *sid;
}

std::wstring DefaultLockPath() { return LocalAppDataFolder() + L"\\planora\\instance.lock"; }

UserInstanceLock::UserInstanceLock() : UserInstanceLock(DefaultLockPath()) {}

UserInstanceLock::UserInstanceLock(std::wstring lockFile) : sid_(CurrentUserSid()), lockPath_(std::move(lockFile)) {
  OnlyUserSecurity only(sid_);
  const std::string name = MutexName(sid_);
  mutex_ = CreateMutexA(only.attributes(), FALSE, name.c_str());
  if (mutex_ == nullptr) {
    // Our own mutex lets this user in: one that does not is another user's.
    if (GetLastError() != ERROR_ACCESS_DENIED) throw std::runtime_error("Cannot create the mutex " + name);
    Note(name + " is another user's");
  } else if (GetLastError() == ERROR_ALREADY_EXISTS && !Ours(mutex_, name)) {
    CloseHandle(mutex_);
    mutex_ = nullptr;
  }
}

UserInstanceLock::~UserInstanceLock() {
  if (folder_ != nullptr) CloseHandle(folder_);
  // Before the mutex: a start that owns the mutex next finds the file free.
  if (lockFile_ != INVALID_HANDLE_VALUE) CloseHandle(lockFile_);
  if (owned_ && mutex_ != nullptr) ReleaseMutex(mutex_);
  if (mutex_ != nullptr) CloseHandle(mutex_);
  // After the mutex: a start that sees neither has the mutex free.
  if (command_ != nullptr) CloseHandle(command_);
}

void UserInstanceLock::Note(const std::string& found) const {
  if (std::find(foreign_.begin(), foreign_.end(), found) == foreign_.end()) foreign_.push_back(found);
}

bool UserInstanceLock::Ours(HANDLE object, const std::string& name) const {
  const std::optional<std::string> owner = OwnerOf(object);
  if (owner == sid_) return true;
  Note(name + " is owned by " + owner.value_or("an owner that cannot be read") + ", not by this user");
  return false;
}

std::string UserInstanceLock::LockPathText() const {
  std::string text = NarrowFrom(lockPath_, CP_ACP);
  return text.empty() ? "instance.lock" : text;
}

// The lock file, opened without sharing; false while another copy holds it.
bool UserInstanceLock::OpenLockFile() {
  // Its folder, %LOCALAPPDATA%\planora, beside the history (which may not
  // have been written yet), and any folder on the way; those that are there
  // already stay as they are.
  MakeFoldersFor(lockPath_);
  lockFile_ = CreateFileW(lockPath_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
  if (lockFile_ != INVALID_HANDLE_VALUE) return true;
  if (GetLastError() != ERROR_SHARING_VIOLATION) lockFileUsable_ = false;
  return false;
}

bool UserInstanceLock::Own(std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  if (mutex_ != nullptr) {
    const DWORD result = WaitForSingleObject(mutex_, static_cast<DWORD>(wait.count()));
    // Abandoned: its owner was killed; the store is this copy's now.
    if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED) return false;
  }
  for (;;) {
    if (lockFileUsable_ && OpenLockFile()) break;
    if (!lockFileUsable_) {
      // The mutex alone, as where the file's folder cannot be written.
      if (mutex_ != nullptr) break;
      Note("nothing keeps a second copy out: cannot create " + LockPathText());
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      if (mutex_ != nullptr) ReleaseMutex(mutex_);
      return false;
    }
    Sleep(static_cast<DWORD>(kFilePoll.count()));
  }
  owned_ = true;
  return true;
}

bool UserInstanceLock::TryOwnForCommand(std::chrono::milliseconds wait) {
  if (!Own(wait)) return false;
  OnlyUserSecurity only(sid_);
  // Where it cannot be made, a start in another session may take the
  // command for a running copy there, as it would have without the mark.
  const std::string name = CommandName(sid_);
  command_ = CreateMutexA(only.attributes(), FALSE, name.c_str());
  if (command_ != nullptr && GetLastError() == ERROR_ALREADY_EXISTS && !Ours(command_, name)) {
    CloseHandle(command_);
    command_ = nullptr;
  }
  return true;
}

bool UserInstanceLock::HeldByCommand() const {
  const std::string name = CommandName(sid_);
  HANDLE mark = OpenMutexA(SYNCHRONIZE | READ_CONTROL, FALSE, name.c_str());
  if (mark == nullptr) return false;
  const bool ours = Ours(mark, name);
  CloseHandle(mark);
  return ours;
}

bool UserInstanceLock::TryOwn(std::chrono::milliseconds wait, const std::string& workingFolder) {
  if (!Own(wait)) return false;
  OnlyUserSecurity only(sid_);
  const std::string name = FolderName(sid_);
  folder_ = CreateFileMappingA(INVALID_HANDLE_VALUE, only.attributes(), PAGE_READWRITE, 0, kFolderBytes, name.c_str());
  if (folder_ != nullptr && GetLastError() == ERROR_ALREADY_EXISTS && !Ours(folder_, name)) {
    CloseHandle(folder_);
    folder_ = nullptr;
  }
  if (folder_ == nullptr) return true;  // later starts in this session then take this copy for one in another
  if (void* view = MapViewOfFile(folder_, FILE_MAP_WRITE, 0, 0, kFolderBytes)) {
    const std::size_t length = std::min<std::size_t>(workingFolder.size(), kFolderBytes - 1);
    std::memcpy(view, workingFolder.data(), length);
    static_cast<char*>(view)[length] = '\0';
    UnmapViewOfFile(view);
  }
  return true;
}

std::optional<std::string> UserInstanceLock::FolderInThisSession() const {
  const std::string name = FolderName(sid_);
  HANDLE section = OpenFileMappingA(FILE_MAP_READ | READ_CONTROL, FALSE, name.c_str());
  if (section == nullptr) return std::nullopt;
  if (!Ours(section, name)) {
    CloseHandle(section);
    return std::nullopt;
  }
  std::string folder;
  if (const void* view = MapViewOfFile(section, FILE_MAP_READ, 0, 0, kFolderBytes)) {
    const char* text = static_cast<const char*>(view);
    folder.assign(text, strnlen(text, kFolderBytes));
    UnmapViewOfFile(view);
  }
  CloseHandle(section);
  return folder;
}

std::string UserInstanceLock::ForeignObjects() const {
  if (foreign_.empty()) return {};
  std::string text;
  for (const std::string& found : foreign_) text += (text.empty() ? "" : "; ") + found;
  if (mutex_ == nullptr && lockFile_ != INVALID_HANDLE_VALUE) {
    text += ": not taken for a running copy; " + LockPathText() + " keeps a second copy out";
  }
  return text;
}

UserClaim ClaimUserInstance(UserInstanceLock& lock, const std::string& workingFolder,
                            std::chrono::milliseconds patience, const std::function<bool()>& showRunning) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  int pollsWithoutFolder = 0;
  for (;;) {
    if (lock.TryOwn(std::chrono::milliseconds(0), workingFolder)) return {UserClaim::Outcome::Runs, {}};
    if (const std::optional<std::string> folder = lock.FolderInThisSession()) {
      pollsWithoutFolder = 0;
      if (showRunning()) return {UserClaim::Outcome::RunsInThisSession, *folder};
    } else if (lock.HeldByCommand()) {
      // The command line lets go once it has saved.
      pollsWithoutFolder = 0;
    } else if (++pollsWithoutFolder >= kPollsForAnotherSession) {
      return {UserClaim::Outcome::RunsInAnotherSession, {}};
    }
    if (std::chrono::steady_clock::now() >= deadline) throw std::runtime_error("The running copy does not answer");
    if (lock.TryOwn(kPoll, workingFolder)) return {UserClaim::Outcome::Runs, {}};
  }
}

}  // namespace planora
