// Launches real programs through the shell: batch files that write down the
// parameter text they were given and the folder they ran in.

#include "launcher.h"

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "temp_folder.h"

namespace planora {
namespace {

namespace fs = std::filesystem;

// How long a started batch file may take to write its record. Only a limit
// for a stuck test: nothing is measured against it.
constexpr std::chrono::seconds kPatience{60};

// The file's bytes once it exists and has stopped growing, or "(none)".
std::string AwaitFile(const fs::path& path) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  std::string last = "(none)";
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      // The record ends with a line holding only "end".
      if (bytes.ends_with("end\r\n")) return bytes;
      last = bytes;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return last;
}

class LauncherTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder_ / "inner");
    cwd_.emplace((folder_ / "inner").string());
    // Writes its whole parameter text and its working folder.
    std::ofstream(folder_ / "record.bat", std::ios::binary) << "@echo off\r\n"
                                                               "echo [%*]> \"%~dp0record.txt\"\r\n"
                                                               "echo %CD%>> \"%~dp0record.txt\"\r\n"
                                                               "echo end>> \"%~dp0record.txt\"\r\n";
  }

  test::TempFolder temp_{"planora-launch-"};
  fs::path folder_ = temp_.path();

 private:
  std::optional<test::WorkingDirectory> cwd_;
};

TEST_F(LauncherTest, RelativeNameResolvesAgainstTheWorkingFolderAndGetsTheParametersVerbatim) {
  ASSERT_TRUE(Launch("..\\record.bat", "/Minimize /CH:\"RAI 1\" /StartRecord:\"film__11-08-2004.mpg\"").started);
  EXPECT_EQ(AwaitFile(folder_ / "record.txt"), "[/Minimize /CH:\"RAI 1\" /StartRecord:\"film__11-08-2004.mpg\"]\r\n" +
                                                   (folder_ / "inner").string() + "\r\nend\r\n");
}

TEST_F(LauncherTest, EmptyParameters) {
  ASSERT_TRUE(Launch((folder_ / "record.bat").string(), "").started);
  EXPECT_EQ(AwaitFile(folder_ / "record.txt"), "[]\r\n" + (folder_ / "inner").string() + "\r\nend\r\n");
}

TEST_F(LauncherTest, MissingFileIsReportedAsFalse) {
  EXPECT_FALSE(Launch("..\\no such program.exe", "").started);
  EXPECT_FALSE(Launch("spegni-that-is-not-there", "20 s").started);
}

TEST_F(LauncherTest, MissingFileSaysWhyOnOneLine) {
  const LaunchResult result = Launch("..\\no such program.exe", "");
  EXPECT_FALSE(result.started);
  EXPECT_NE(result.failure, "");
  EXPECT_EQ(result.failure.find_first_of("\r\n"), std::string::npos) << result.failure;
}

TEST_F(LauncherTest, WhatStartedHasNoFailure) {
  const LaunchResult result = Launch((folder_ / "record.bat").string(), "");
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.failure, "");
  EXPECT_EQ(AwaitFile(folder_ / "record.txt"), "[]\r\n" + (folder_ / "inner").string() + "\r\nend\r\n");
}

}  // namespace
}  // namespace planora
