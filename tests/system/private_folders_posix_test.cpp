#include "private_folders_posix.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "temp_folder.h"

namespace planora {
namespace {

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(PrivateFolders, MakesEveryMissingFolderForTheUserAlone) {
  const test::TempFolder temp;
  const std::string folder = temp / "a/b/c";
  ASSERT_TRUE(MakePrivateFolders(folder));
  for (const std::string& made : {temp / "a", temp / "a/b", folder}) EXPECT_EQ(ModeOf(made), 0700u) << made;
}

TEST(PrivateFolders, AFolderThereAlreadyKeepsItsMode) {
  const test::TempFolder temp;
  const std::string folder = temp / "shared";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);  // whatever the umask took away
  EXPECT_TRUE(MakePrivateFolders(folder));
  EXPECT_TRUE(MakePrivateFolders(folder + "/inner"));
  EXPECT_EQ(ModeOf(folder), 0755u);
  EXPECT_EQ(ModeOf(folder + "/inner"), 0700u);
}

TEST(PrivateFolders, AFileInTheWayIsNoFolder) {
  const test::TempFolder temp;
  std::ofstream(temp / "file") << "x";
  EXPECT_FALSE(MakePrivateFolders(temp / "file"));
  EXPECT_FALSE(MakePrivateFolders(temp / "file/below"));
}

}  // namespace
}  // namespace planora
