#include "temp_folder.h"

namespace planora::test {

WorkingDirectory::WorkingDirectory(const std::string& folder) : saved_(std::filesystem::current_path()) {
  std::filesystem::current_path(folder);
}

WorkingDirectory::~WorkingDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(saved_, ignored);
}

}  // namespace planora::test
