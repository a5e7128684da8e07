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
  // Writes the bytes whole into a temporary file in the target's folder and
  // renames it over the target, so that a failure on the way leaves the old
  // file as it was. A symbolic link stays and its file is replaced. A
  // read-only file and a folder refuse; a folder we may not write in takes
  // no new file, and on POSIX a writable file in it is written in place, the
  // one case where a failure can leave it cut short. Throws
  // "Cannot create file <name>".
  void WriteAll(const std::string& name, std::string_view bytes) override;
};

}  // namespace planora
