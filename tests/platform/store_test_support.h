#pragma once
// Helpers of the store's tests on the real system: a temporary folder, the
// working directory moved into it, whole-file bytes, one-off SQL on the
// registry file, and running a step as an unprivileged user.

#include <fcntl.h>
#include <grp.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>

namespace planora::testing_support {

// A fresh folder under /tmp, removed with all it holds.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = "/tmp/planora-store-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code ignored;
    // Folders a test made read-only must become writable to be emptied.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      if (it->is_directory(ignored)) ::chmod(it->path().c_str(), 0700);
    }
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Makes `folder` the working directory until the end of the scope.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& folder) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;
  ~WorkingDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(saved_, ignored);
  }

 private:
  std::filesystem::path saved_;
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

inline bool FileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

inline unsigned Mode(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) throw std::runtime_error("no " + path);
  return info.st_mode & 07777;
}

// Runs `sql` on the registry file with a connection of its own, and gives the
// first column of the first row as text ("" when there is none).
inline std::string Sql(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    throw std::runtime_error("cannot open " + file);
  }
  sqlite3_busy_timeout(db, 5000);
  std::string first;
  bool seen = false;
  char* error = nullptr;
  const auto collect = [](void* state, int columns, char** values, char**) {
    auto* out = static_cast<std::pair<std::string*, bool*>*>(state);
    if (!*out->second && columns > 0) {
      *out->first = values[0] != nullptr ? values[0] : "";
      *out->second = true;
    }
    return 0;
  };
  std::pair<std::string*, bool*> state{&first, &seen};
  const int rc = sqlite3_exec(db, sql.c_str(), collect, &state, &error);
  const std::string message = error != nullptr ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error(sql + ": " + message);
  return first;
}

// The message of the runtime_error that `step` throws, or "(no failure)".
inline std::string FailureOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "(no failure)";
}

// The user that the unprivileged steps run as.
constexpr uid_t kNobody = 65534;

// Runs `step` and gives the message of the runtime_error it throws, or
// "(no failure)". As root, which file permissions do not stop, the step runs
// in a child process as the unprivileged user `kNobody`; the caller must hold
// no open SQLite connection, which a child may not share.
inline std::string RunUnprivileged(const std::function<void()>& step) {
  if (::geteuid() != 0) return FailureOf(step);

  int pipeFds[2];
  if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::close(pipeFds[0]);
    std::string message;
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
        ::setresuid(kNobody, kNobody, kNobody) != 0) {
      message = "cannot drop privileges";
    } else {
      message = FailureOf(step);
    }
    const ssize_t written = ::write(pipeFds[1], message.data(), message.size());
    ::_exit(written == static_cast<ssize_t>(message.size()) ? 0 : 1);
  }
  ::close(pipeFds[1]);
  std::string message;
  char buffer[512];
  for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    message.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "(child failed)";
  return message;
}

}  // namespace planora::testing_support
