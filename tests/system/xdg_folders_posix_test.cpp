#include "xdg_folders_posix.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace planora {
namespace {

// Sets (or, with null, unsets) an environment variable until the end of the
// scope, and puts back what was there.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* before = std::getenv(name)) before_ = before;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  ~ScopedVariable() {
    if (before_) {
      setenv(name_, before_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> before_;
};

struct BaseRow {
  const char* xdg;   // XDG_STATE_HOME, or null for none
  const char* home;  // HOME, or null for none
  const char* expected;
  const char* why;
};

constexpr BaseRow kBases[] = {
    {"/var/state", "/home/ada", "/var/state", "an absolute variable wins"},
    {nullptr, "/home/ada", "/home/ada/.local/state", "no variable: below the home"},
    {"", "/home/ada", "/home/ada/.local/state", "an empty variable counts as none"},
    {"state", "/home/ada", "/home/ada/.local/state", "a relative variable is ignored (the XDG rule)"},
    {"~/state", "/home/ada", "/home/ada/.local/state", "no shell expands a tilde here"},
};

TEST(XdgFolders, BaseFolderFollowsTheXdgRule) {
  for (const BaseRow& row : kBases) {
    const ScopedVariable xdg("XDG_STATE_HOME", row.xdg);
    const ScopedVariable home("HOME", row.home);
    EXPECT_EQ(XdgBaseFolder("XDG_STATE_HOME", ".local/state"), std::filesystem::path(row.expected)) << row.why;
  }
}

TEST(XdgFolders, WithoutHomeThePasswordDatabaseSays) {
  const passwd* user = ::getpwuid(::getuid());
  ASSERT_NE(user, nullptr);
  for (const char* home : {static_cast<const char*>(nullptr), ""}) {
    const ScopedVariable variable("HOME", home);
    const ScopedVariable xdg("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(HomeFolder(), std::filesystem::path(user->pw_dir));
    EXPECT_EQ(XdgBaseFolder("XDG_CONFIG_HOME", ".config"), std::filesystem::path(user->pw_dir) / ".config");
  }
}

}  // namespace
}  // namespace planora
