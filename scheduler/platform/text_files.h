#pragma once
// The side files on disk. Names resolve as the operating system resolves them:
// a relative name lies in the process's working directory.

#include <map>
#include <string>
#include <string_view>

#include "store.h"

namespace planora {

class DiskTextFiles : public TextFiles {
 public:
  // True for a file (not a folder) that exists.
  bool Exists(const std::string& name) override;
  std::string ReadAll(const std::string& name, std::size_t maxBytes = kReadAllBytes) override;
  // Writes the bytes whole into a temporary file in the target's folder and
  // renames it over the target, so that a failure on the way leaves the old
  // file as it was. A symbolic link stays and its file is replaced. A
  // read-only file and a folder refuse; a folder we may not write in takes
  // no new file, and on POSIX a writable file in it is written in place, the
  // one case where a failure can leave it cut short. A replaced file keeps
  // its mode; on POSIX a new one is the user's alone (0600). Throws
  // "Cannot create file <name>".
  void WriteAll(const std::string& name, std::string_view bytes) override;

  // How a file looked right after this object last wrote or synced it (times
  // in the file system's own units: compared, never converted).
  struct SyncedLook {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long modifiedTime = 0;
    long long changedTime = 0;
    bool operator==(const SyncedLook&) const = default;
  };

 private:
  // A file that holds the bytes of a save already is kept. On POSIX it is
  // synced unless it still looks as it did when this object last synced it
  // (any write, truncation or replacement since changes its change time,
  // inode or size); on Windows it is kept only while it looks so, and
  // written anew otherwise. A save before every recording start then asks
  // the disk for nothing when the notes have not changed.
  std::map<std::string, SyncedLook> synced_;
  // Notes how the file at `path` looks now, just after it was synced.
  void RememberSynced(const std::string& path);
};

}  // namespace planora
