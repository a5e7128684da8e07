/*
 * Loads and replaces the list of paired devices as one whole file, leaving the text format to
 * ParseDeviceFile and DeviceFileText. A write makes the folder, fills and syncs a temporary file,
 * then renames it, so the old list stays in place until that last step. System errors reach the
 * caller as exceptions worded from errno.
 */
#include "device_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "private_folders_posix.h"
#include "registry_sqlite.h"

namespace planora::remote {

namespace {

[[noreturn]] void CannotWrite(const std::filesystem::path& path, int error) {
  throw std::runtime_error("Cannot write " + path.string() + ": " + std::strerror(error));
}

}  // namespace

std::filesystem::path DefaultDeviceFilePath() {
  return std::filesystem::path(DefaultRegistryPath()).parent_path() / "remote-devices";
}

std::vector<DeviceRecord> ReadDeviceFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // ENOENT covers a missing folder as well as a missing file.
    if (errno == ENOENT) return {};
    throw std::runtime_error("Cannot read " + path.string() + ": " + std::strerror(errno));
  }
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  return ParseDeviceFile(text);
}

void WriteDeviceFile(const std::filesystem::path& path, const std::vector<DeviceRecord>& devices) {
  if (!MakePrivateFolders(path.parent_path().string())) CannotWrite(path.parent_path(), errno);
  const std::string text = DeviceFileText(devices);
  // Beside the target, because rename() cannot cross file systems.
  std::filesystem::path temporary = path;
  temporary += ".new";
  // O_TRUNC empties a leftover of an interrupted write; O_NOFOLLOW refuses a symbolic link under
  // this name.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd == -1) CannotWrite(temporary, errno);
  // Made by another program with wider rights: narrowed before a byte goes in.
  if (::fchmod(fd, 0600) != 0) {
    // Saved first, since close() may change errno.
    const int error = errno;
    ::close(fd);
    CannotWrite(temporary, error);
  }
  std::size_t done = 0;
  // A write may be partial: 6 bytes taken of 10 leave 4, sent from offset 6.
  while (done < text.size()) {
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) {
      const int error = errno;
      ::close(fd);
      ::unlink(temporary.c_str());
      CannotWrite(path, error);
    }
    done += static_cast<std::size_t>(wrote);
  }
  // Synced before the rename, so that a crash cannot leave the final name on unwritten data.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    CannotWrite(path, error);
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    CannotWrite(path, error);
  }
}

}  // namespace planora::remote
