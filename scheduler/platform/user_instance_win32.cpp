#include "user_instance_win32.h"

#include <sddl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "only_user_security_win32.h"

namespace planora {

namespace {

// The longest working folder that the section holds, with its zero.
constexpr DWORD kFolderBytes = 32768 * 3;
constexpr std::chrono::milliseconds kPoll{50};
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

UserInstanceLock::UserInstanceLock() : sid_(CurrentUserSid()) {
  OnlyUserSecurity only(sid_);
  const std::string name = MutexName(sid_);
  mutex_ = CreateMutexA(only.attributes(), FALSE, name.c_str());
  if (mutex_ == nullptr) throw std::runtime_error("Cannot create the mutex " + name);
}

UserInstanceLock::~UserInstanceLock() {
  if (folder_ != nullptr) CloseHandle(folder_);
  if (owned_) ReleaseMutex(mutex_);
  CloseHandle(mutex_);
  // After the mutex: a start that sees neither has the mutex free.
  if (command_ != nullptr) CloseHandle(command_);
}

bool UserInstanceLock::Own(std::chrono::milliseconds wait) {
  const DWORD result = WaitForSingleObject(mutex_, static_cast<DWORD>(wait.count()));
  // Abandoned: its owner was killed; the store is this copy's now.
  if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED) return false;
  owned_ = true;
  return true;
}

bool UserInstanceLock::TryOwnForCommand(std::chrono::milliseconds wait) {
  if (!Own(wait)) return false;
  OnlyUserSecurity only(sid_);
  // Where it cannot be made, a start in another session may take the
  // command for a running copy there, as it would have without the mark.
  command_ = CreateMutexA(only.attributes(), FALSE, CommandName(sid_).c_str());
  return true;
}

bool UserInstanceLock::HeldByCommand() const {
  HANDLE mark = OpenMutexA(SYNCHRONIZE, FALSE, CommandName(sid_).c_str());
  if (mark == nullptr) return false;
  CloseHandle(mark);
  return true;
}

bool UserInstanceLock::TryOwn(std::chrono::milliseconds wait, const std::string& workingFolder) {
  if (!Own(wait)) return false;
  OnlyUserSecurity only(sid_);
  const std::string name = FolderName(sid_);
  folder_ = CreateFileMappingA(INVALID_HANDLE_VALUE, only.attributes(), PAGE_READWRITE, 0, kFolderBytes, name.c_str());
  if (folder_ == nullptr) return true;  // later starts in this session then wait, and are told it does not answer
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
  HANDLE section = OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str());
  if (section == nullptr) return std::nullopt;
  std::string folder;
  if (const void* view = MapViewOfFile(section, FILE_MAP_READ, 0, 0, kFolderBytes)) {
    const char* text = static_cast<const char*>(view);
    folder.assign(text, strnlen(text, kFolderBytes));
    UnmapViewOfFile(view);
  }
  CloseHandle(section);
  return folder;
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
