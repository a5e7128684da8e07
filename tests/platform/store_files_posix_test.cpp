// The side files on disk: whole reads and writes by relative name.
#include <gtest/gtest.h>

#include <string>

#include "model_fields.h"
#include "store.h"
#include "store_test_support.h"
#include "text_files.h"

namespace planora {
namespace {

using namespace testing_support;

class SideFiles : public testing::Test {
 protected:
  TempFolder folder;
  WorkingDirectory cwd{folder.path()};
  DiskTextFiles files;
};

TEST_F(SideFiles, WritesWholeAndTruncates) {
  std::string big(200'000, 'x');
  big[100'000] = '\0';
  files.WriteAll("memo.txt", big);
  EXPECT_EQ(ReadBytes(folder / "memo.txt"), big);
  EXPECT_EQ(files.ReadAll("memo.txt"), big);

  files.WriteAll("memo.txt", "short");
  EXPECT_EQ(ReadBytes(folder / "memo.txt"), "short");
  files.WriteAll("memo.txt", "");
  EXPECT_EQ(ReadBytes(folder / "memo.txt"), "");
  EXPECT_TRUE(files.Exists("memo.txt"));
}

TEST_F(SideFiles, NewFilesTakeTheUsersUmask) {
  const mode_t old = ::umask(027);
  files.WriteAll("memo.txt", "x");
  ::umask(old);
  EXPECT_EQ(Mode(folder / "memo.txt"), 0640u);
}

TEST_F(SideFiles, FailuresNameTheFile) {
  ASSERT_EQ(::mkdir((folder / "memo.txt").c_str(), 0700), 0);  // a folder stops root too
  EXPECT_FALSE(files.Exists("memo.txt"));
  EXPECT_FALSE(files.Exists("canali.txt"));
  EXPECT_EQ(FailureOf([&] { files.WriteAll("memo.txt", "x"); }), "Cannot create file memo.txt");
  EXPECT_EQ(FailureOf([&] { files.ReadAll("memo.txt"); }), "Cannot open file memo.txt");
  EXPECT_EQ(FailureOf([&] { files.ReadAll("canali.txt"); }), "Cannot open file canali.txt");
  EXPECT_EQ(FailureOf([&] { files.WriteAll("no/such/folder.txt", ""); }), "Cannot create file no/such/folder.txt");
}

TEST_F(SideFiles, UnreadableNotesStopTheLoadBeforeAnyValue) {
  WriteBytes(folder / "memo.txt", "secret");
  ASSERT_EQ(::chmod((folder / "memo.txt").c_str(), 0200), 0);
  ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
  const std::string message = RunUnprivileged([&] {
    struct NoRegistry : Registry {
      std::string ReadStoredText(std::string_view, std::string_view name, std::string_view) override {
        throw std::runtime_error("read " + std::string(name));
      }
      void WriteStoredText(std::string_view, std::string_view, std::string_view) override {}
    } registry;
    TSchedule schedule;
    ModelFields fields(schedule);
    LoadSchedule(fields, registry, files, TimeFormat{});
  });
  EXPECT_EQ(message, "Cannot open file memo.txt");
}

}  // namespace
}  // namespace planora
