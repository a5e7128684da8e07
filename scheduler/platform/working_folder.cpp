#include "working_folder.h"

#include <cstdio>
#include <exception>
#include <filesystem>

namespace planora {

// The working folder as the system reports it holds no symbolic link (getcwd
// on POSIX), so taking ".." away by the letters lands where the system would.
std::string FullPath(const std::string& name) noexcept {
  try {
    return (std::filesystem::current_path() / name).lexically_normal().string();
  } catch (const std::exception&) {
    return name;
  }
}

void SayOnStandardError(std::string_view text) noexcept {
  std::fprintf(stderr, "planora: %.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
}

}  // namespace planora
