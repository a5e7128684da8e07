// The resources that planora.exe, planora.com, beeper.exe and planora-remote.exe carry, read back from the
// built programs as Windows reads them: planora's icon in every size, the
// version information and the manifest.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

struct Program {
  const char* path;
  const char* fileName;
  const char* description;
};

const Program kPrograms[] = {
    {PLANORA_EXE, "planora.exe", "planora, daily TV-recording scheduler"},
    {PLANORA_COM, "planora.com", "planora, daily TV-recording scheduler: command line"},
    {BEEPER_EXE, "beeper.exe", "beeper, five descending tones"},
    {PLANORA_REMOTE_EXE, "planora-remote.exe", "planora-remote, the schedule from a phone on the home network"},
};

void PrintTo(const Program& program, std::ostream* out) { *out << program.fileName; }

// The file name without ".exe"; another extension stays, after a "_".
std::string ProgramName(const testing::TestParamInfo<Program>& info) {
  const std::string name = info.param.fileName;
  const std::size_t dot = name.find('.');
  const std::string extension = name.substr(dot + 1);
  std::string test = name.substr(0, dot) + (extension == "exe" ? "" : "_" + extension);
  std::replace(test.begin(), test.end(), '-', '_');  // a test's name holds no '-'
  return test;
}

// A program's resources, loaded as data and not run.
class ProgramResources {
 public:
  explicit ProgramResources(const char* path)
      : module_(LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ~ProgramResources() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  ProgramResources(const ProgramResources&) = delete;
  ProgramResources& operator=(const ProgramResources&) = delete;

  HMODULE module() const { return module_; }

  // The bytes of resource `id` of `type`; empty when there is none.
  std::string Bytes(LPCSTR type, int id) const {
    HRSRC found = FindResourceA(module_, MAKEINTRESOURCEA(id), type);
    if (found == nullptr) return {};
    HGLOBAL loaded = LoadResource(module_, found);
    const auto* bytes = static_cast<const char*>(LockResource(loaded));
    return bytes == nullptr ? std::string() : std::string(bytes, SizeofResource(module_, found));
  }

 private:
  HMODULE module_;
};

// The square sizes of the icon group `id`, as its directory lists them.
std::set<int> IconSizes(const ProgramResources& resources, int id) {
  const std::string group = resources.Bytes(MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */, id);
  std::set<int> sizes;
  if (group.size() < 6) return sizes;
  const auto count = static_cast<unsigned char>(group[4]) | static_cast<unsigned char>(group[5]) << 8;
  constexpr std::size_t kEntry = 14;
  for (std::size_t i = 0; i < static_cast<std::size_t>(count) && 6 + (i + 1) * kEntry <= group.size(); ++i) {
    const int width = static_cast<unsigned char>(group[6 + i * kEntry]);
    const int height = static_cast<unsigned char>(group[6 + i * kEntry + 1]);
    EXPECT_EQ(width, height);
    sizes.insert(width == 0 ? 256 : width);
  }
  return sizes;
}

std::string VersionString(const std::vector<char>& info, const std::string& name) {
  char* value = nullptr;
  UINT length = 0;
  const std::string path = "\\StringFileInfo\\040904B0\\" + name;
  if (!VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || length == 0) {
    return "(absent)";
  }
  return std::string(value, length - 1);
}

class ProgramResourcesTest : public testing::TestWithParam<Program> {};

TEST_P(ProgramResourcesTest, CarriesPlanorasIconInTheUsualSizes) {
  const ProgramResources resources(GetParam().path);
  ASSERT_NE(resources.module(), nullptr) << GetLastError();
  EXPECT_EQ(IconSizes(resources, 1), (std::set<int>{16, 20, 24, 32, 40, 48, 64, 256}));
  // Windows picks the size it draws; each is a full-colour picture.
  for (const int size : {16, 32, 48, 256}) {
    HANDLE icon = LoadImageA(resources.module(), MAKEINTRESOURCEA(1), IMAGE_ICON, size, size, 0);
    EXPECT_NE(icon, nullptr) << size;
    if (icon != nullptr) DestroyIcon(static_cast<HICON>(icon));
  }
}

TEST_P(ProgramResourcesTest, NamesItsVersionAndPublisher) {
  const DWORD size = GetFileVersionInfoSizeA(GetParam().path, nullptr);
  ASSERT_NE(size, 0u) << GetLastError();
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoA(GetParam().path, 0, size, info.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  const DWORD versionHigh = MAKELONG(PLANORA_VERSION_MINOR, PLANORA_VERSION_MAJOR);
  const DWORD versionLow = MAKELONG(0, PLANORA_VERSION_PATCH);
  EXPECT_EQ(fixed->dwFileVersionMS, versionHigh);
  EXPECT_EQ(fixed->dwFileVersionLS, versionLow);
  EXPECT_EQ(fixed->dwProductVersionMS, versionHigh);
  EXPECT_EQ(fixed->dwProductVersionLS, versionLow);

  const std::pair<const char*, std::string> strings[] = {
      {"FileVersion", PLANORA_VERSION},
      {"ProductVersion", PLANORA_VERSION},
      {"ProductName", "planora"},
      {"CompanyName", PLANORA_PUBLISHER},
      {"FileDescription", GetParam().description},
      {"OriginalFilename", GetParam().fileName},
  };
  for (const auto& [name, expected] : strings) EXPECT_EQ(VersionString(info, name), expected) << name;
}

TEST_P(ProgramResourcesTest, ManifestAsksForTheUsersRightsThemedControlsAndPerMonitorScale) {
  const ProgramResources resources(GetParam().path);
  ASSERT_NE(resources.module(), nullptr) << GetLastError();
  const std::string manifest = resources.Bytes(MAKEINTRESOURCEA(24) /* RT_MANIFEST */, 1);
  ASSERT_FALSE(manifest.empty());
  const char* const expected[] = {
      R"(level="asInvoker")",
      "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  // Vista
      "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
      "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
      "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
      "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10 and 11
      R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
      ">PerMonitorV2, PerMonitor</dpiAwareness>",
      ">true/pm</dpiAware>",
  };
  for (const char* text : expected) EXPECT_NE(manifest.find(text), std::string::npos) << text;
  // The side files are in the ANSI code page: no UTF-8 one for the process.
  EXPECT_EQ(manifest.find("<activeCodePage"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramResourcesTest, testing::ValuesIn(kPrograms), ProgramName);

}  // namespace
