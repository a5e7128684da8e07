#pragma once
// Temporary folders for tests on the real disk, and the working directory
// moved into one.

#include <filesystem>
#include <string>

namespace planora::test {

// A name of its own for every call in every process: `stem`, the process id
// and a count.
std::string UniqueName(const std::string& stem);

// A fresh folder in the system's temporary folder, its name beginning with
// `stem`, removed with all it holds, read-only entries included. On POSIX
// systems it lies in /tmp, where an unprivileged user reaches it too.
class TempFolder {
 public:
  explicit TempFolder(const std::string& stem = "planora-test-");
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  const std::string& path() const { return path_; }
  // The path of `name` in the folder.
  std::string operator/(const std::string& name) const { return (std::filesystem::path(path_) / name).string(); }

 private:
  std::string path_;
};

// Makes `folder` the working directory until the end of the scope.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& folder);
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;
  ~WorkingDirectory();

 private:
  std::filesystem::path saved_;
};

// A fresh temporary folder made the working directory; both undone at the end.
class WorkingFolder : public TempFolder {
 private:
  WorkingDirectory cwd_{path()};
};

}  // namespace planora::test
