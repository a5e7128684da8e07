#pragma once
// The side files on disk. Names resolve as the operating system resolves them:
// a relative name lies in the process's working directory.

#include <string>
#include <string_view>

#include "store.h"

namespace planora {

class DiskTextFiles : public TextFiles {
 public:
  // True for a file (not a folder) that exists.
  bool Exists(const std::string& name) override;
  // Throws "Cannot open file <name>".
  std::string ReadAll(const std::string& name) override;
  // Creates the file or truncates it, then writes it whole; throws
  // "Cannot create file <name>".
  void WriteAll(const std::string& name, std::string_view bytes) override;
};

}  // namespace planora
