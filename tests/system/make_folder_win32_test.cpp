#include "make_folder_win32.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "temp_folder.h"

namespace planora {
namespace {

bool IsFolder(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

TEST(MakeFolder, AnswersWhatTheCallerMustKnow) {
  const test::TempFolder temp;
  const std::filesystem::path base(temp.path());
  std::ofstream(base / "file") << "x";
  struct Row {
    std::filesystem::path folder;
    DWORD expected;
    const char* why;
  } const rows[] = {
      {base / "new", ERROR_SUCCESS, "made"},
      {base / "new", ERROR_SUCCESS, "there already"},
      {base / "file", ERROR_DIRECTORY, "a file in its place"},
      {base / "missing" / "below", ERROR_PATH_NOT_FOUND, "its parent is missing"},
  };
  for (const Row& row : rows) EXPECT_EQ(MakeFolder(row.folder.native(), nullptr), row.expected) << row.why;
  EXPECT_TRUE(IsFolder(base / "new"));
}

TEST(MakeFolder, MakesTheFoldersOnTheWayToAFile) {
  const test::TempFolder temp;
  const std::filesystem::path base(temp.path());
  for (const wchar_t* separator : {L"\\", L"/"}) {
    const std::wstring name = std::wstring(separator) == L"\\" ? L"back" : L"forward";
    const std::wstring file = base.native() + L"\\" + name + separator + L"a" + separator + L"file.txt";
    MakeFoldersFor(file);
    EXPECT_TRUE(IsFolder(base / name / L"a"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(file)));
  }
}

}  // namespace
}  // namespace planora
