// The one-time URL handed to the browser through a file: xdg-open (a
// stand-in on PATH) is given the file's name alone; the file is new, the
// user's alone, in planora's private runtime folder, and goes after its
// lifetime or with its owner; where it cannot be had safely, or xdg-open is
// missing, nothing is left behind.
#include "browser_redirect.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "file_bytes.h"
#include "redirect_page.h"
#include "remote_fakes.h"
#include "temp_folder.h"
#include "xdg_open_stand_in.h"

namespace planora::remote {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view kUrl = "http://127.0.0.1:8437/#Zm9vYmFyZm9vYmFyZm9vYmFyZm9vYmFyZm9vYmFyZm9";

// Sets an environment variable for the test's length.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

bool WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 400; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return done();
}

class BrowserRedirectTest : public ::testing::Test {
 protected:
  BrowserRedirectTest() {
    fs::create_directory(runtime_);
    fs::permissions(runtime_, fs::perms::owner_all);
    test::WriteXdgOpenStandIn(bin_, log_);
  }

  bool Opened() const { return fs::exists(log_ / "args"); }
  std::size_t FilesIn(const fs::path& folder) const {
    if (!fs::exists(folder)) return 0;
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
  }

  planora::test::TempFolder folder_{"planora-browser-"};
  fs::path root_ = folder_.path();
  fs::path runtime_ = root_ / "runtime";
  fs::path bin_ = root_ / "bin";
  fs::path log_ = root_ / "log";
  ScopedEnv runtimeDir_{"XDG_RUNTIME_DIR", runtime_.string()};
  ScopedEnv path_{"PATH", bin_.string() + ":/usr/bin:/bin"};
  test::SequenceRandom random_;
};

TEST_F(BrowserRedirectTest, XdgOpenIsGivenAFileForTheUserAloneThatRedirectsToTheUrl) {
  fs::path file;
  {
    BrowserRedirect redirect(kUrl, random_, 10min);
    file = redirect.File();
    ASSERT_TRUE(WaitUntil([&] { return Opened(); }));
    EXPECT_EQ(planora::test::ReadBytes(log_ / "args"), file.string() + "\n");  // its name alone
    EXPECT_EQ(file.parent_path(), runtime_ / "planora");
    EXPECT_TRUE(file.filename().string().starts_with("remote-")) << file;
    EXPECT_EQ(file.string().find(kUrl.substr(kUrl.find('#') + 1)), std::string::npos);
    EXPECT_EQ(planora::test::ReadBytes(log_ / "mode"), "600\n");
    EXPECT_EQ(planora::test::ReadBytes(log_ / "page"), RedirectPage(kUrl));
    struct stat folder {};
    ASSERT_EQ(::stat(file.parent_path().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700U);
    // A second one gets a file of its own.
    BrowserRedirect second(kUrl, random_, 10min);
    EXPECT_NE(second.File(), file);
  }
  EXPECT_FALSE(fs::exists(file)) << "gone with its owner";
}

TEST_F(BrowserRedirectTest, TheFileGoesAfterItsLifetime) {
  BrowserRedirect redirect(kUrl, random_, 200ms);
  ASSERT_TRUE(WaitUntil([&] { return Opened(); }));
  EXPECT_TRUE(WaitUntil([&] { return !fs::exists(redirect.File()); }));
}

TEST_F(BrowserRedirectTest, WhereNoFileCanBeHadSafelyOrNoXdgOpenRunsNothingIsLeft) {
  {
    const ScopedEnv noOpener("PATH", (root_ / "nothing").string());
    EXPECT_THROW(
        {
          try {
            BrowserRedirect redirect(kUrl, random_);
          } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Cannot open the browser: xdg-open: No such file or directory");
            throw;
          }
        },
        std::runtime_error);
    EXPECT_EQ(FilesIn(runtime_ / "planora"), 0U);
  }
  // A folder that others may open: not used, and nothing is written there.
  fs::permissions(runtime_ / "planora", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                            fs::perms::others_read | fs::perms::others_exec);
  EXPECT_THROW(BrowserRedirect(kUrl, random_), std::runtime_error);
  EXPECT_EQ(FilesIn(runtime_ / "planora"), 0U);
  EXPECT_FALSE(Opened());
}

// An opener of the caller's own (as the Windows tests use) is given the
// file's path alone, and its failure leaves nothing behind either.
TEST_F(BrowserRedirectTest, AnOpenerOfTheCallersOwnIsGivenThePathAlone) {
  std::vector<fs::path> opened;
  {
    BrowserRedirect redirect(kUrl, random_, 10min, [&](const fs::path& file) { opened.push_back(file); });
    EXPECT_EQ(opened, std::vector<fs::path>{redirect.File()});
    EXPECT_EQ(planora::test::ReadBytes(redirect.File()), RedirectPage(kUrl));
  }
  EXPECT_EQ(FilesIn(runtime_ / "planora"), 0U);
  try {
    BrowserRedirect redirect(kUrl, random_, 10min, [](const fs::path&) { throw std::runtime_error("no browser"); });
    ADD_FAILURE() << "opened";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Cannot open the browser: no browser");
  }
  EXPECT_EQ(FilesIn(runtime_ / "planora"), 0U);
  EXPECT_FALSE(Opened());  // xdg-open never ran
}

}  // namespace
}  // namespace planora::remote
