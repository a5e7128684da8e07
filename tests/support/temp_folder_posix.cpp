#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>

#include "temp_folder.h"

namespace planora::test {

std::string UniqueName(const std::string& stem) {
  static std::atomic<int> counter{0};
  return stem + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

TempFolder::TempFolder(const std::string& stem) {
  std::string pattern = "/tmp/" + stem + "XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Folders a test made read-only must become writable to be emptied.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_directory(ignored)) ::chmod(it->path().c_str(), 0700);
  }
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace planora::test
