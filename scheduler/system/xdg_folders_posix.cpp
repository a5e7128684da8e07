/*
 * Both lookups read the environment at each call and treat an empty variable as an unset one.
 */
#include "xdg_folders_posix.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace planora {

std::filesystem::path HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    const passwd* user = ::getpwuid(::getuid());
    home = user != nullptr ? user->pw_dir : "";
  }
  // The returned path copies the text, whose storage a later getpwuid may overwrite.
  return home;
}

std::filesystem::path XdgBaseFolder(const char* variable, const std::filesystem::path& belowHome) {
  if (const char* xdg = std::getenv(variable); xdg != nullptr && xdg[0] == '/') return xdg;
  return HomeFolder() / belowHome;
}

}  // namespace planora
