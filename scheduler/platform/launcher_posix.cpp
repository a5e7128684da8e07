// Launching on POSIX systems.
//
// A program is started with posix_spawn, its arguments cut from the parameter
// text by the Windows rules (the texts are written for Windows programs). A
// Windows program that cannot run here directly runs under Wine, and fails
// where there is no Wine. Anything else, a document marked executable too,
// goes to the desktop's opener, xdg-open. Nothing goes through a shell.
//
// A bare name is looked for by this file's own search, never posix_spawnp's,
// so that one search finds Linux programs, Windows programs and documents
// alike, and finds "spegni.exe" for "spegni" where the Windows shell would.
//
// Under Wine a Windows program is started through planora-wine-start.exe, a
// small Windows program beside ours, which hands it the parameter text
// unchanged as its command line, as the Windows shell would; Wine itself
// would quote each argument again. Where the helper was not built, the
// program gets the text cut into arguments like any other.
//
// Every started child is reaped by a detached thread that blocks in
// waitpid() on that one pid (fresh_spawn_posix.h); it touches no state of
// the window.

#include <errno.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "ascii_text.h"
#include "fresh_spawn_posix.h"
#include "launcher.h"
#include "windows_command_line.h"

namespace planora {

namespace {

// The endings of a Windows program, in the order of the Windows shell's
// default PATHEXT, in which a bare name without an ending is tried with them:
// the schedule's texts name "spegni" and "runpva" as a Windows user would,
// for spegni.exe and runpva.bat.
constexpr std::array<std::string_view, 4> kWindowsProgramEndings = {".com", ".exe", ".bat", ".cmd"};

bool IsRegularFile(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool Exists(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0;
}

bool IsExecutableFile(const std::string& path) { return IsRegularFile(path) && access(path.c_str(), X_OK) == 0; }

bool IsWindowsProgram(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) return false;
  const std::string_view ending = path.substr(dot);
  for (const std::string_view windowsEnding : kWindowsProgramEndings) {
    if (EqualsIgnoringCase(ending, windowsEnding)) return true;
  }
  return false;
}

// A program found along PATH: an executable file, or a Windows program that
// Wine can run.
bool IsProgramFile(const std::string& path) {
  return IsExecutableFile(path) || (IsWindowsProgram(path) && IsRegularFile(path));
}

// The first non-empty result of `look` for each folder of PATH in turn.
template <typename Look>
auto SearchPath(Look look) -> decltype(look(std::string_view{})) {
  const char* variable = std::getenv("PATH");
  const std::string_view path = variable != nullptr ? variable : "/bin:/usr/bin";
  std::size_t start = 0;
  while (true) {
    const std::size_t end = path.find(':', start);
    std::string_view folder = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (folder.empty()) folder = ".";  // an empty entry is the working directory, as POSIX has it
    if (auto found = look(folder)) return found;
    if (end == std::string_view::npos) return std::nullopt;
    start = end + 1;
  }
}

std::string InFolder(std::string_view folder, std::string_view name) {
  std::string path(folder);
  path += '/';
  path += name;
  return path;
}

template <typename Test>
std::optional<std::string> FindOnPath(const std::string& name, Test test) {
  return SearchPath([&](std::string_view folder) -> std::optional<std::string> {
    std::string candidate = InFolder(folder, name);
    if (test(candidate)) return candidate;
    return std::nullopt;
  });
}

// The name in `folder` that the bare name `name` stands for: `name` itself
// where `itself` passes it (so that a Linux program of that very name comes
// first), else, where `name` has no ending of its own (no dot at all), `name`
// with the first of kWindowsProgramEndings that is a regular file there.
template <typename Test>
std::optional<std::string> FindInFolder(std::string_view folder, const std::string& name, Test itself) {
  if (itself(InFolder(folder, name))) return name;
  if (name.find('.') != std::string::npos) return std::nullopt;
  for (const std::string_view ending : kWindowsProgramEndings) {
    std::string withEnding = name;
    withEnding += ending;
    if (IsRegularFile(InFolder(folder, withEnding))) return withEnding;
  }
  return std::nullopt;
}

struct Resolved {
  std::string path;  // relative to the working directory, or absolute
  std::string ran;   // LaunchResult::ran
};

// The file that `file` names, or nothing where no such file exists. A name
// with a path separator is taken as it is; a bare name is looked for folder
// by folder, the working directory first, then each folder of PATH. In the
// working directory anything of that name counts (a document opens); on
// PATH only a program. A path never starts with '-', so no program can take
// it for an option.
std::optional<Resolved> Resolve(const std::string& file) {
  if (file.empty()) return std::nullopt;
  if (file.find('/') != std::string::npos) {
    if (!Exists(file)) return std::nullopt;
    return Resolved{file.front() == '-' ? "./" + file : file, {}};
  }
  if (const std::optional<std::string> here = FindInFolder(".", file, Exists)) {
    return Resolved{"./" + *here, *here == file ? std::string() : *here};
  }
  return SearchPath([&](std::string_view folder) -> std::optional<Resolved> {
    const std::optional<std::string> name = FindInFolder(folder, file, IsProgramFile);
    if (!name) return std::nullopt;
    std::string path = InFolder(folder, *name);
    return Resolved{path, *name == file ? std::string() : path};
  });
}

// planora-wine-start.exe beside this program, when it is there.
std::optional<std::string> WineStartHelper() {
  std::array<char, 4096> self{};
  const ssize_t length = readlink("/proc/self/exe", self.data(), self.size());
  if (length <= 0 || static_cast<std::size_t>(length) == self.size()) return std::nullopt;
  std::string helper(self.data(), static_cast<std::size_t>(length));
  helper.erase(helper.rfind('/') + 1);
  helper += "planora-wine-start.exe";
  if (!IsRegularFile(helper)) return std::nullopt;
  return helper;
}

LaunchResult Started() { return LaunchResult{true, {}}; }
LaunchResult Failure(int error) { return LaunchResult{false, std::strerror(error)}; }
// From SpawnFresh's result.
LaunchResult Outcome(int error) { return error == 0 ? Started() : Failure(error); }

std::vector<std::string> Join(std::vector<std::string> front, const std::vector<std::string>& back) {
  front.insert(front.end(), back.begin(), back.end());
  return front;
}

// Starts the file at `path`, as its kind of file is started.
LaunchResult Run(const std::string& path, const std::string& parameters) {
  const std::vector<std::string> arguments = SplitWindowsCommandLine(parameters);

  if (IsExecutableFile(path)) {
    const int error = SpawnFresh(path, Join({path}, arguments));
    // On a file system that marks everything executable (vfat, NTFS, CIFS) a
    // Windows program or a document fails as "not an executable format" and
    // gets its turn under Wine or with the opener.
    if (error == 0) return Started();
    if (error != ENOEXEC) return Failure(error);
  }
  if (IsWindowsProgram(path) && IsRegularFile(path)) {
    // Without Wine it fails: the opener would drop the parameters, and might
    // start the viewer where /StopRecord /Exit was meant to stop it.
    const std::optional<std::string> wine = FindOnPath("wine", IsExecutableFile);
    if (!wine) return LaunchResult{false, "wine is not installed"};
    if (const std::optional<std::string> helper = WineStartHelper()) {
      return Outcome(SpawnFresh(*wine, {"wine", *helper, path, parameters}));
    }
    return Outcome(SpawnFresh(*wine, Join({"wine", path}, arguments)));
  }
  if (const std::optional<std::string> opener = FindOnPath("xdg-open", IsExecutableFile)) {
    return Outcome(SpawnFresh(*opener, {"xdg-open", path}));
  }
  // A document, or a file that is no program, with nothing to open it.
  return LaunchResult{false, "xdg-open is not installed"};
}

}  // namespace

LaunchResult Launch(const std::string& file, const std::string& parameters) {
  const std::optional<Resolved> resolved = Resolve(file);
  if (!resolved) return Failure(ENOENT);
  LaunchResult result = Run(resolved->path, parameters);
  result.ran = resolved->ran;
  return result;
}

}  // namespace planora
