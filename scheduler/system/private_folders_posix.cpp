/*
 * Returns at once when the path exists, and otherwise makes its folders from the top down.
 */
#include "private_folders_posix.h"

#include <sys/stat.h>

#include <cerrno>

namespace planora {

bool MakePrivateFolders(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  // "/a/b" gives "/a", then "/a/b" when no slash is left; starting at 1 skips the root.
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string prefix = folder.substr(0, slash);
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace planora
