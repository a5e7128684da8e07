// The one-time URL handed to the browser through a file on Windows, on the
// real disk under Wine, with a stand-in for the shell's opener so that no
// browser starts: the opener is given the file's path alone; the file is
// new, under %LOCALAPPDATA%\planora with a DACL of the user alone, holds
// the redirect page, and goes after its lifetime or with its owner; a name
// that another program took is never written through, and where no browser
// opens or no file can be had, nothing is left behind.
#include "browser_redirect.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "file_bytes.h"
#include "only_user_dacl_win32.h"
#include "redirect_page.h"
#include "remote_fakes.h"
#include "temp_folder.h"

namespace planora::remote {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view kSecret = "Zm9vYmFyZm9vYmFyZm9vYmFyZm9vYmFyZm9vYmFyZm9";
constexpr std::string_view kUrl = "http://127.0.0.1:8437/#Zm9vYmFyZm9vYmFyZm9vYmFyZm9vYmFyZm9vYmFyZm9";

bool WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 400; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return done();
}

// %LOCALAPPDATA% in a folder of the test's own, for the test's length.
class BrowserRedirectWin32Test : public ::testing::Test {
 protected:
  BrowserRedirectWin32Test() {
    had_ = GetEnvironmentVariableW(L"LOCALAPPDATA", old_, MAX_PATH);
    SetEnvironmentVariableW(L"LOCALAPPDATA", local_.c_str());
  }
  ~BrowserRedirectWin32Test() override {
    SetEnvironmentVariableW(L"LOCALAPPDATA", had_ > 0 && had_ < MAX_PATH ? old_ : nullptr);
  }

  // A stand-in for the shell: keeps each path that it is given and what a
  // browser would read there at that moment.
  BrowserOpener Recorder() {
    return [this](const fs::path& file) {
      opened_.push_back(file);
      pages_.push_back(planora::test::ReadBytes(file));
    };
  }

  std::vector<std::string> Files() const {
    return fs::exists(folder_) ? planora::test::Entries(folder_) : std::vector<std::string>{};
  }

  planora::test::TempFolder temp_{"planora-localappdata-"};
  fs::path local_ = fs::path(temp_.path());
  fs::path folder_ = local_ / "planora";
  test::SequenceRandom random_;
  std::vector<fs::path> opened_;
  std::vector<std::string> pages_;

 private:
  wchar_t old_[MAX_PATH] = {};
  DWORD had_ = 0;
};

TEST_F(BrowserRedirectWin32Test, TheOpenerIsGivenAFileForTheUserAloneThatRedirectsToTheUrl) {
  fs::path file;
  {
    BrowserRedirect redirect(kUrl, random_, 10min, Recorder());
    file = redirect.File();
    ASSERT_EQ(opened_, std::vector<fs::path>{file});  // its path alone, once
    EXPECT_EQ(pages_[0], RedirectPage(kUrl));
    EXPECT_EQ(planora::test::ReadBytes(file), RedirectPage(kUrl));
    EXPECT_EQ(file.parent_path(), folder_);
    EXPECT_TRUE(file.filename().string().starts_with("remote-")) << file;
    EXPECT_EQ(file.string().find(kSecret), std::string::npos);
    test::ExpectUserAlone(file);
    test::ExpectUserAlone(folder_);
    // A second one gets a file of its own.
    BrowserRedirect second(kUrl, random_, 10min, Recorder());
    EXPECT_NE(second.File(), file);
    EXPECT_EQ(Files().size(), 2U);
  }
  EXPECT_FALSE(fs::exists(file)) << "gone with its owner";
  EXPECT_TRUE(Files().empty());
}

TEST_F(BrowserRedirectWin32Test, TheFileGoesAfterItsLifetime) {
  BrowserRedirect redirect(kUrl, random_, 200ms, Recorder());
  ASSERT_EQ(opened_.size(), 1U);
  EXPECT_TRUE(WaitUntil([&] { return !fs::exists(redirect.File()); }));
}

// Another program that named a file ahead of us (the names are random, but
// say it guessed) keeps its file, unread and unchanged: ours gets another.
TEST_F(BrowserRedirectWin32Test, ANameThatIsTakenIsNeverWrittenThrough) {
  test::SequenceRandom same = random_;
  const fs::path taken = folder_ / RedirectFileName(same);
  fs::create_directories(folder_);
  planora::test::WriteBytes(taken, "theirs");
  {
    BrowserRedirect redirect(kUrl, random_, 10min, Recorder());
    EXPECT_NE(redirect.File(), taken);
    EXPECT_EQ(planora::test::ReadBytes(redirect.File()), RedirectPage(kUrl));
  }
  EXPECT_EQ(planora::test::ReadBytes(taken), "theirs");
  EXPECT_EQ(Files(), std::vector<std::string>{taken.filename().string()});
}

TEST_F(BrowserRedirectWin32Test, WhereNoBrowserOpensOrNoFileCanBeHadNothingIsLeft) {
  // No program for .html files, as the shell would say.
  const BrowserOpener refuses = [](const fs::path&) { throw std::runtime_error("no program opens this file"); };
  try {
    BrowserRedirect redirect(kUrl, random_, 10min, refuses);
    ADD_FAILURE() << "opened";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Cannot open the browser: no program opens this file");
  }
  EXPECT_TRUE(Files().empty());

  // A file where planora's folder should be.
  fs::remove_all(folder_);
  planora::test::WriteBytes(folder_, "");
  try {
    BrowserRedirect redirect(kUrl, random_, 10min, Recorder());
    ADD_FAILURE() << "opened";
  } catch (const std::runtime_error& error) {
    EXPECT_TRUE(std::string(error.what()).starts_with("Cannot open the browser: " + folder_.string() + ": "))
        << error.what();
  }
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(planora::test::Entries(local_), std::vector<std::string>{"planora"});
}

}  // namespace
}  // namespace planora::remote
