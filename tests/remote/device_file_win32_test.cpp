// The device file on Windows, on the real disk under Wine: %APPDATA%\planora,
// written whole through a temporary file for the user alone (a protected
// DACL with one entry, the user's SID), read back, and the bad luck of a
// file that another program holds open or a damaged one.
#include "device_file.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "file_bytes.h"
#include "only_user_dacl_win32.h"
#include "temp_folder.h"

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
  test::ExpectUserAlone(path);
  test::ExpectUserAlone(path.parent_path());
  EXPECT_EQ(planora::test::Entries(path.parent_path().string()), std::vector<std::string>{"remote-devices"});

  // Replaced whole, and a temporary file that a failed write left is no obstacle.
  planora::test::WriteBytes(fs::path(path.string() + ".new"), "half a fi");
  WriteDeviceFile(path, {devices[1]});
  EXPECT_EQ(ReadDeviceFile(path), std::vector<DeviceRecord>{devices[1]});
  test::ExpectUserAlone(path);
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
