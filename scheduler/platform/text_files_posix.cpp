#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <utility>

#include "text_files.h"

namespace planora {

namespace {

// Closes the descriptor on every way out.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now, so that an error of the close itself is seen.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// A temporary file that is removed again unless it was renamed into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  const std::string& path() const { return path_; }
  void Keep() { path_.clear(); }

 private:
  std::string path_;
};

// The file that a write to `name` lands in: a symbolic link is followed to
// the file it names (which need not exist yet), so that the link stays.
// Empty when the links go round in a loop or cannot be read.
std::string FileBehindLinks(const std::string& name) {
  std::string path = name;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 0) + 256, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return {};
    target.resize(static_cast<std::size_t>(length));
    if (target.empty()) return {};
    if (target.front() != '/') {
      const std::size_t slash = path.rfind('/');
      if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
    }
    path = std::move(target);
  }
  return {};
}

// Writes all of `bytes`; false on an error.
bool WriteWhole(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

DiskTextFiles::SyncedLook LookOf(const struct stat& info) {
  return {static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino),
          static_cast<long long>(info.st_size),
          static_cast<long long>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
          static_cast<long long>(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec};
}

// Whether the regular file at `path`, `size` bytes long, holds exactly
// `bytes`; when it does and `synced` is false, it is synced as a written
// file would be.
bool HoldsAndSynced(const std::string& path, off_t size, std::string_view bytes, bool synced) {
  if (static_cast<std::size_t>(size) != bytes.size()) return false;
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return false;
  std::string held(bytes.size(), '\0');
  std::size_t got = 0;
  while (got < held.size()) {
    const ssize_t read = ::read(file.get(), held.data() + got, held.size() - got);
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) return false;
    got += static_cast<std::size_t>(read);
  }
  char more = 0;
  return held == bytes && ::read(file.get(), &more, 1) == 0 && (synced || ::fsync(file.get()) == 0);
}

// The rename reaches the disk with the folder that holds the file: until
// then a power cut can bring the old file back. A folder that cannot be
// synced leaves the new file in place all the same.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool DiskTextFiles::Exists(const std::string& name) {
  struct stat info {};
  return ::stat(name.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::string DiskTextFiles::ReadAll(const std::string& name, std::size_t maxBytes) {
  const auto fail = [&]() -> std::runtime_error { return std::runtime_error("Cannot open file " + name); };
  // Without O_NONBLOCK a FIFO would hold the open until some writer came.
  FileDescriptor file(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file.get() < 0) throw fail();
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || S_ISDIR(info.st_mode)) throw fail();
  // A FIFO, a device (/dev/zero has no end), a socket: not a side file.
  if (!S_ISREG(info.st_mode)) throw std::runtime_error("Cannot open file " + name + ": not a regular file");

  // One byte past the limit tells the caller that the file is longer.
  const std::size_t limit = maxBytes + 1;
  std::string bytes;
  if (info.st_size > 0) bytes.reserve(std::min(static_cast<std::size_t>(info.st_size), limit));
  char buffer[64 * 1024];
  while (bytes.size() < limit) {
    const ssize_t got = ::read(file.get(), buffer, std::min(sizeof buffer, limit - bytes.size()));
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      throw fail();
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

void DiskTextFiles::WriteAll(const std::string& name, std::string_view bytes) {
  const auto fail = [&]() -> std::runtime_error { return std::runtime_error("Cannot create file " + name); };
  // The bytes go to a temporary file beside the target, reach the disk, and
  // only then take the target's place in one rename: a full disk, a crash or
  // a kill on the way leaves the old file whole, never an empty one.
  const std::string path = FileBehindLinks(name);
  if (path.empty()) throw fail();
  struct stat old {};
  const bool replacing = ::stat(path.c_str(), &old) == 0;
  if (!replacing && errno != ENOENT) throw fail();
  // A folder is not replaced, and neither is a file we may not write: the
  // rename alone would replace a read-only file in a writable folder.
  if (replacing && (S_ISDIR(old.st_mode) || ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)) {
    throw fail();
  }
  // A file that already holds the bytes stays: a save comes before every
  // recording start, and the notes rarely change; making a new file is the
  // dearest part of a save. Synced all the same, unless this object synced
  // it and it has not changed since, it is as safe as a new one.
  const auto known = synced_.find(path);
  const bool synced = replacing && known != synced_.end() && known->second == LookOf(old);
  if (replacing && S_ISREG(old.st_mode) && HoldsAndSynced(path, old.st_size, bytes, synced)) {
    // A sync changes none of what the look holds: the stat above is it.
    if (!synced) synced_[path] = LookOf(old);
    return;
  }
  synced_.erase(path);

  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string pattern = folder + "." + base + ".XXXXXX";
  FileDescriptor file(::mkostemp(pattern.data(), O_CLOEXEC));
  if (file.get() < 0) {
    // A folder we may not write in takes no new file; a writable file in it
    // is still written, in place, as nothing can be put beside it.
    if (!replacing || errno != EACCES) throw fail();
    FileDescriptor inPlace(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (inPlace.get() < 0 || !WriteWhole(inPlace.get(), bytes) || ::fsync(inPlace.get()) != 0 || !inPlace.Close()) {
      throw fail();
    }
    return;
  }
  TemporaryFile temporary(pattern);

  // The permissions of the file it replaces (the user may have chosen
  // them), or the user's alone for a new one, whatever the umask: the notes
  // are the user's, and the working folder may be one that others can read.
  // The owner and group too where we may give them.
  if (replacing && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
    if (::fchown(file.get(), old.st_uid, old.st_gid) != 0) {
      // Then the file is ours, as a newly created one would be.
    }
  }
  const mode_t mode = replacing ? (old.st_mode & 07777) : 0600;
  if (::fchmod(file.get(), mode) != 0) throw fail();

  if (!WriteWhole(file.get(), bytes) || ::fsync(file.get()) != 0 || !file.Close()) throw fail();
  if (::rename(temporary.path().c_str(), path.c_str()) != 0) throw fail();
  temporary.Keep();
  SyncFolder(folder.empty() ? "." : folder);
  RememberSynced(path);
}

void DiskTextFiles::RememberSynced(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    synced_[path] = LookOf(info);
  } else {
    synced_.erase(path);
  }
}

}  // namespace planora
