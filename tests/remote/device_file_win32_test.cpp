// The device file on Windows, on the real disk under Wine: %APPDATA%\planora,
// written whole through a temporary file for the user alone (a protected
// DACL with one entry, the user's SID), read back, and the bad luck of a
// file that another program holds open or a damaged one.
#include "device_file.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>

#include <filesystem>

#include "file_bytes.h"
#include "temp_folder.h"
#include "user_instance_win32.h"

namespace planora::remote {
namespace {

namespace fs = std::filesystem;

DeviceRecord Device(int id, std::string name) {
  DeviceRecord device;
  device.id = id;
  device.name = std::move(name);
  device.tokenHash.fill(static_cast<std::uint8_t>(id));
  device.paired = Instant(std::chrono::milliseconds(1797278400000));
  device.lastUse = device.paired + std::chrono::hours(id);
  return device;
}

bool UnderWine() { return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr; }

// The file's DACL, as another program reads it: protected, with one entry
// that allows the user every right and passes nothing on. Wine keeps no
// DACL of a file: it makes the Unix mode from the one given at creation
// (the owner's bits alone for ours) and reads back the mode's entries, for
// SYSTEM and the owner, and for Everyone where others may read. There the
// test asks for nobody but the user and SYSTEM.
void ExpectUserAlone(const fs::path& path) {
  SCOPED_TRACE(path.string());
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                  nullptr, &descriptor),
            ERROR_SUCCESS);
  ASSERT_NE(dacl, nullptr);
  PSID user = nullptr;
  ASSERT_TRUE(ConvertStringSidToSidA(CurrentUserSid().c_str(), &user));
  PSID system = nullptr;
  ASSERT_TRUE(ConvertStringSidToSidA("S-1-5-18", &system));
  int userEntries = 0;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    ASSERT_TRUE(GetAce(dacl, i, &ace));
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    if (EqualSid(&allowed->SidStart, user)) {
      ++userEntries;
      EXPECT_TRUE(allowed->Mask == GENERIC_ALL || allowed->Mask == FILE_ALL_ACCESS) << std::hex << allowed->Mask;
    } else {
      char* sid = nullptr;
      ConvertSidToStringSidA(&allowed->SidStart, &sid);
      EXPECT_TRUE(UnderWine() && EqualSid(&allowed->SidStart, system)) << "also granted to " << sid;
      LocalFree(sid);
    }
  }
  EXPECT_EQ(userEntries, 1);
  if (!UnderWine()) {
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
    EXPECT_NE(control & SE_DACL_PROTECTED, 0) << "inherits its folder's entries";
    EXPECT_EQ(dacl->AceCount, 1);
  }
  LocalFree(system);
  LocalFree(user);
  LocalFree(descriptor);
}

TEST(DeviceFileWin32, LivesInTheRoamingApplicationDataOfTheUser) {
  planora::test::TempFolder folder("planora-appdata-");
  wchar_t old[MAX_PATH] = {};
  const DWORD had = GetEnvironmentVariableW(L"APPDATA", old, MAX_PATH);
  SetEnvironmentVariableW(L"APPDATA", fs::path(folder.path()).c_str());
  const fs::path path = DefaultDeviceFilePath();
  SetEnvironmentVariableW(L"APPDATA", had > 0 ? old : nullptr);
  EXPECT_EQ(path, fs::path(folder.path()) / "planora" / "remote-devices");
}

TEST(DeviceFileWin32, WrittenForTheUserAloneAndReadBack) {
  planora::test::TempFolder folder("planora-devices-");
  const fs::path path = fs::path(folder.path()) / "planora" / "remote-devices";
  EXPECT_TRUE(ReadDeviceFile(path).empty());  // none yet, nor its folder

  const std::vector<DeviceRecord> devices = {Device(1, "living-room phone"), Device(2, "tablet \\ \x01 Citt\xC3\xA0")};
  WriteDeviceFile(path, devices);
  EXPECT_EQ(ReadDeviceFile(path), devices);
  ExpectUserAlone(path);
  ExpectUserAlone(path.parent_path());
  EXPECT_EQ(planora::test::Entries(path.parent_path().string()), std::vector<std::string>{"remote-devices"});

  // Replaced whole, and a temporary file that a failed write left is no obstacle.
  planora::test::WriteBytes(fs::path(path.string() + ".new"), "half a fi");
  WriteDeviceFile(path, {devices[1]});
  EXPECT_EQ(ReadDeviceFile(path), std::vector<DeviceRecord>{devices[1]});
  ExpectUserAlone(path);
  EXPECT_EQ(planora::test::Entries(path.parent_path().string()), std::vector<std::string>{"remote-devices"});
  WriteDeviceFile(path, {});
  EXPECT_TRUE(ReadDeviceFile(path).empty());
}

TEST(DeviceFileWin32, AFileHeldByAnotherProgramOrDamagedSaysSo) {
  planora::test::TempFolder folder("planora-devices-");
  const fs::path path = fs::path(folder.path()) / "remote-devices";
  WriteDeviceFile(path, {Device(1, "phone")});
  {
    // Another program (a backup, a virus scanner) holds it open without sharing.
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    try {
      WriteDeviceFile(path, {Device(2, "tablet")});
      ADD_FAILURE() << "written over a file held open";
    } catch (const std::runtime_error& error) {
      EXPECT_TRUE(std::string(error.what()).starts_with("Cannot write " + path.string() + ": ")) << error.what();
    }
    try {
      ReadDeviceFile(path);
      ADD_FAILURE() << "read a file held open";
    } catch (const std::runtime_error& error) {
      EXPECT_TRUE(std::string(error.what()).starts_with("Cannot read " + path.string() + ": ")) << error.what();
    }
    CloseHandle(held);
  }
  // Nothing was lost, and nothing was left behind.
  EXPECT_EQ(ReadDeviceFile(path), std::vector<DeviceRecord>{Device(1, "phone")});
  EXPECT_EQ(planora::test::Entries(folder.path()), std::vector<std::string>{"remote-devices"});

  planora::test::WriteBytes(path, std::string(kDeviceFileHeader) + "\nnot a device\n");
  try {
    ReadDeviceFile(path);
    ADD_FAILURE() << "a damaged file was read";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "the device file's line 2 is damaged");
  }
  // A folder that cannot be made (a file stands in its place).
  const fs::path blocked = fs::path(folder.path()) / "file";
  planora::test::WriteBytes(blocked, "");
  try {
    WriteDeviceFile(blocked / "remote-devices", {Device(1, "phone")});
    ADD_FAILURE() << "written under a file";
  } catch (const std::runtime_error& error) {
    EXPECT_TRUE(std::string(error.what()).starts_with("Cannot write " + blocked.string() + ": ")) << error.what();
  }
}

}  // namespace
}  // namespace planora::remote
