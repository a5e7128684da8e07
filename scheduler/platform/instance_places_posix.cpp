#include "instance_places_posix.h"

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "fnv1a.h"
#include "private_folders_posix.h"

namespace planora {

namespace {

// Short, and stable across builds and machines: every copy of planora for
// one store finds the same name.
std::string ShortHash(const std::string& text) { return Fnv1a64Hex(text); }

}  // namespace

void EnsurePrivateFolder(const std::string& folder, uid_t owner) {
  if (!MakePrivateFolders(folder)) {
    // A dangling symbolic link, or a file in the way: not ours either way.
    struct stat info {};
    if (::lstat(folder.c_str(), &info) == 0) throw std::runtime_error(folder + " is not a private folder of this user");
    throw std::runtime_error("Cannot make the folder " + folder);
  }
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != owner ||
      (info.st_mode & 077) != 0) {
    throw std::runtime_error(folder + " is not a private folder of this user");
  }
}

namespace {

// The longest folder that a socket's path fits in: "/<hash>.socket" after
// the folder, and the terminating zero.
constexpr std::size_t kRoom = sizeof(sockaddr_un{}.sun_path) - 1 - 24;

// The canonical folder of the store at `storePath`; empty when it cannot be resolved.
std::string StoreFolder(const std::string& storePath) {
  const std::size_t slash = storePath.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : storePath.substr(0, slash);
  char resolved[PATH_MAX];
  if (::realpath(folder.c_str(), resolved) == nullptr) return {};
  return resolved;
}

std::string StoreSocketFolderName(const std::string& storePath) {
  const std::string folder = StoreFolder(storePath);
  return folder.empty() ? std::string() : (folder == "/" ? "" : folder) + "/sockets";
}

std::string SocketFolderName(const char* runtimeDir, uid_t owner) {
  if (runtimeDir != nullptr && runtimeDir[0] == '/' && std::string(runtimeDir).size() + 8 <= kRoom) {
    return std::string(runtimeDir) + "/planora";
  }
  return "/tmp/planora-" + std::to_string(owner);
}

}  // namespace

std::string InstanceSocketFolder(const char* runtimeDir, uid_t owner) {
  std::string folder = SocketFolderName(runtimeDir, owner);
  EnsurePrivateFolder(folder, owner);
  return folder;
}

std::string StoreSocketFolder(const std::string& storePath, uid_t owner) {
  const std::string folder = StoreSocketFolderName(storePath);
  if (folder.empty()) throw std::runtime_error("Cannot make the folder " + storePath);
  if (folder.size() > kRoom) throw std::runtime_error(folder + " is too long to hold a socket");
  EnsurePrivateFolder(folder, owner);
  return folder;
}

std::string UsableSocketFolder(const char* runtimeDir, uid_t owner, const std::string& storePath) {
  try {
    return InstanceSocketFolder(runtimeDir, owner);
  } catch (const std::runtime_error&) {
    try {
      return StoreSocketFolder(storePath, owner);
    } catch (const std::runtime_error&) {
      // The first reason is the one to tell: the usual folder is the one to mend.
    }
    throw;
  }
}

std::vector<std::string> OtherSocketFolderCandidates(const char* runtimeDir, uid_t owner,
                                                     const std::string& storePath) {
  const std::string own = SocketFolderName(runtimeDir, owner);
  std::vector<std::string> candidates;
  for (std::string folder : {"/run/user/" + std::to_string(owner) + "/planora", "/tmp/planora-" + std::to_string(owner),
                             storePath.empty() ? std::string() : StoreSocketFolderName(storePath)}) {
    if (!folder.empty() && folder != own) candidates.push_back(std::move(folder));
  }
  return candidates;
}

std::vector<std::string> PrivateSocketFoldersAmong(const std::vector<std::string>& candidates, uid_t owner) {
  std::vector<std::string> folders;
  for (const std::string& folder : candidates) {
    struct stat status {};
    if (folder.size() > kRoom || ::lstat(folder.c_str(), &status) != 0) continue;
    try {
      EnsurePrivateFolder(folder, owner);  // there already: only checked
      folders.push_back(folder);
    } catch (const std::runtime_error&) {
      // Not private: whatever listens there is nobody to tell a command.
    }
  }
  return folders;
}

std::vector<std::string> OtherSocketFolders(const char* runtimeDir, uid_t owner, const std::string& storePath) {
  return PrivateSocketFoldersAmong(OtherSocketFolderCandidates(runtimeDir, owner, storePath), owner);
}

InstancePlaces InstancePlacesFor(const std::string& storePath, const std::string& socketFolder) {
  const std::size_t slash = storePath.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : storePath.substr(0, slash);
  const std::string name = slash == std::string::npos ? storePath : storePath.substr(slash + 1);
  if (folder[0] == '/' && !MakePrivateFolders(folder)) throw std::runtime_error("Cannot make the folder " + folder);
  char resolved[PATH_MAX];
  if (::realpath(folder.c_str(), resolved) == nullptr) throw std::runtime_error("Cannot make the folder " + folder);
  const std::string canonical = std::string(resolved) + (resolved[1] == '\0' ? "" : "/") + name;
  if (socketFolder.empty()) return {canonical + ".lock", {}};
  return {canonical + ".lock", socketFolder + "/" + ShortHash(canonical) + ".socket"};
}

}  // namespace planora
