#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>

#include "temp_folder.h"

namespace planora::test {

std::string UniqueName(const std::string& stem) {
  static std::atomic<int> counter{0};
  return stem + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
}

TempFolder::TempFolder(const std::string& stem)
    : path_((std::filesystem::temp_directory_path() / UniqueName(stem)).string()) {
  std::filesystem::create_directory(path_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Read-only files must become writable to be deleted.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    SetFileAttributesA(it->path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace planora::test
