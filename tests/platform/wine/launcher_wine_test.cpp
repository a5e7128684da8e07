// The launcher with real Wine. Launch() starts a Windows stand-in for the
// viewer (command-line-recorder.exe, copied as Vidmora.exe) through the
// planora-wine-start.exe beside this test program, as planora starts the
// viewer through the one beside it. The stand-in writes down its command line
// as a Windows program reads it, GetCommandLineA(), byte for byte: the
// program's quoted path, one blank and the parameter text exactly as the
// scheduler wrote it, as the Windows shell hands it over.
//
// Wine runs in the prefix that WINEPREFIX names. CTest makes a fresh one for
// these tests and removes it afterwards (cmake/wine_prefix.cmake); whoever
// runs them by hand names one, never the user's own.

#include "launcher.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "file_bytes.h"
#include "system_posix.h"
#include "temp_folder.h"

namespace planora {
namespace {

namespace fs = std::filesystem;

// How long a started program may take to write its record. Only a limit for
// a stuck test, below CTest's time-out so that the test still cleans up:
// nothing is measured against it.
constexpr std::chrono::seconds kPatience{30};

std::optional<std::string> FindWine() {
  const char* variable = std::getenv("PATH");
  std::istringstream folders(variable != nullptr ? variable : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = (folder.empty() ? "." : folder) + "/wine";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

class LauncherUnderWine : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string_view(PLANORA_RECORDER).empty()) {
      GTEST_SKIP() << "no MinGW-w64 cross compiler: the Windows programs of this test were not built";
    }
    wine_ = FindWine();
    if (!wine_) GTEST_SKIP() << "wine is not installed";
    ASSERT_NE(std::getenv("WINEPREFIX"), nullptr)
        << "WINEPREFIX must name a Wine prefix for the tests (CTest makes one)";

    // Wine as the prefix was made: no display, none of its diagnostics, no
    // offer to install Mono or Gecko, and a UTF-8 locale whose Windows
    // counterpart (English) uses code page 1252.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    setenv("LC_ALL", "C.UTF-8", 1);

    folder_.emplace("planora-wine-");
    root_ = fs::canonical(folder_->path());
    fs::create_directories(work());
    cwd_.emplace(work().string());
  }

  fs::path work() const { return root_ / "work"; }  // the scheduler's working directory

  // The stand-in viewer at `program`.
  static void InstallViewer(const fs::path& program) {
    fs::create_directories(program.parent_path());
    fs::copy_file(PLANORA_RECORDER, program, fs::copy_options::overwrite_existing);
  }

  static fs::path RecordOf(fs::path program) { return program.replace_extension(".command-line"); }

  // The command line that the stand-in at `program` recorded, once it has.
  static std::optional<std::string> WaitForCommandLine(const fs::path& program) {
    const fs::path record = RecordOf(program);
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!fs::exists(record)) {
      if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return test::ReadBytesIfAny(record);
  }

  // Runs `wine planora-wine-start.exe <program> <parameters>` to its end; its
  // exit status.
  int RunHelper(const std::string& program, const std::string& parameters) {
    return test::RunAndWait({*wine_, PLANORA_WINE_START, program, parameters});
  }

  fs::path root_;
  std::optional<std::string> wine_;

 private:
  std::optional<test::TempFolder> folder_;
  std::optional<test::WorkingDirectory> cwd_;
};

TEST_F(LauncherUnderWine, ViewerGetsTheParameterTextByteForByte) {
  const fs::path viewer = root_ / "Vidmora.exe";
  InstallViewer(viewer);
  const std::string path = R"("..\Vidmora.exe")";
  struct Case {
    std::string parameters;
    std::string commandLine;
  };
  const auto unchanged = [&path](const std::string& parameters) { return Case{parameters, path + " " + parameters}; };
  const Case cases[] = {
      unchanged(R"(/Minimize /CH:"SKYCinema 1" /StartRecord:"film__14-12-2026 21:30:00.mpg")"),
      unchanged("/StopRecord /Exit"),
      unchanged(R"(/Minimize /CH:"RAI1" /StartRecord)"),
      // The viewer reads its command line in the ANSI code page, 1252 here.
      {"/CH:\"RAI\xC3\xA8\"", path + " /CH:\"RAI\xE8\""},
      // What Wine's own quoting of an argument would have to escape.
      unchanged(" /CH:\"a \\\"b\\\"\" \\\\server\\share\\ \"x\\\\\"\t\"\" end "),
      {"", path},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("parameters [" + c.parameters + "]");
    fs::remove(RecordOf(viewer));
    ASSERT_TRUE(Launch("../Vidmora.exe", c.parameters).started);
    const std::optional<std::string> commandLine = WaitForCommandLine(viewer);
    ASSERT_TRUE(commandLine) << "the viewer did not start";
    EXPECT_EQ(*commandLine, c.commandLine);
  }
}

TEST_F(LauncherUnderWine, AbsolutePathBecomesTheWindowsPathOfTheFile) {
  const fs::path viewer = root_ / "Programmi TV \xC3\xA8" / "Vidmora.exe";
  InstallViewer(viewer);
  ASSERT_TRUE(Launch(viewer.string(), "/StopRecord /Exit").started);

  // Drive Z: is the Unix root in a Wine prefix.
  std::string windowsPath = "Z:" + viewer.string();
  for (char& c : windowsPath) {
    if (c == '/') c = '\\';
  }
  // Wine hands the path over in the ANSI code page (1252). Built by
  // concatenation: GCC 12 at -O3 reports a false -Wrestrict inside libstdc++
  // for replace() with a short literal (GCC bug 105329).
  const std::size_t accent = windowsPath.find("\xC3\xA8");
  windowsPath = windowsPath.substr(0, accent) + '\xE8' + windowsPath.substr(accent + 2);
  const std::optional<std::string> commandLine = WaitForCommandLine(viewer);
  ASSERT_TRUE(commandLine) << "the viewer did not start";
  EXPECT_EQ(*commandLine, "\"" + windowsPath + "\" /StopRecord /Exit");
}

TEST_F(LauncherUnderWine, HelperTellsWhetherTheProgramStarted) {
  const fs::path viewer = root_ / "Vidmora.exe";
  InstallViewer(viewer);
  EXPECT_EQ(RunHelper("../Vidmora.exe", "/StopRecord /Exit"), 0);
  EXPECT_TRUE(WaitForCommandLine(viewer));
  EXPECT_EQ(RunHelper("../missing.exe", "/StopRecord /Exit"), 1);
}

}  // namespace
}  // namespace planora
