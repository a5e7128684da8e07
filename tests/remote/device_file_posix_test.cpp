// The device file on the real disk: written whole for the user alone, read
// back, and a damaged or unreadable file refused with a message.
#include "device_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "file_bytes.h"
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

unsigned ModeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 0777U;
}

TEST(DeviceFile, WrittenForTheUserAloneAndReadBack) {
  planora::test::TempFolder folder("planora-devices-");
  const fs::path path = fs::path(folder.path()) / "config" / "planora" / "remote-devices";
  EXPECT_TRUE(ReadDeviceFile(path).empty());  // none yet

  const std::vector<DeviceRecord> devices = {Device(1, "living-room phone"), Device(2, "tablet \\ \x01")};
  WriteDeviceFile(path, devices);
  EXPECT_EQ(ReadDeviceFile(path), devices);
  EXPECT_EQ(ModeOf(path), 0600U);
  EXPECT_EQ(ModeOf(path.parent_path()), 0700U);
  EXPECT_EQ(planora::test::Entries(path.parent_path().string()), std::vector<std::string>{"remote-devices"});

  // A file that another program left readable to all is narrowed at the next write.
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  WriteDeviceFile(path, {devices[0]});
  EXPECT_EQ(ModeOf(path), 0600U);
  EXPECT_EQ(ReadDeviceFile(path), std::vector<DeviceRecord>{devices[0]});
  WriteDeviceFile(path, {});
  EXPECT_TRUE(ReadDeviceFile(path).empty());
}

TEST(DeviceFile, ADamagedOrUnwritableFileSaysSo) {
  planora::test::TempFolder folder("planora-devices-");
  const fs::path path = fs::path(folder.path()) / "remote-devices";
  planora::test::WriteBytes(path, std::string(kDeviceFileHeader) + "\nnot a device\n");
  try {
    ReadDeviceFile(path);
    ADD_FAILURE() << "a damaged file was read";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "the device file's line 2 is damaged");
  }
  // A folder that cannot be made (a file stands in its place), as root too.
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
