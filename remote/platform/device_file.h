#pragma once
// The file of paired devices (device_record.h) on disk, readable by the
// user alone: $XDG_CONFIG_HOME/planora/remote-devices beside the schedule's
// store (~/.config/planora/ by default) on Linux, and on Windows
// %APPDATA%\planora\remote-devices, in the user's roaming profile.

#include <filesystem>
#include <vector>

#include "device_record.h"

namespace planora::remote {

std::filesystem::path DefaultDeviceFilePath();

// The devices of the file at `path`; none when there is no file. Throws
// "Cannot read <path>: <reason>", or the damage that ParseDeviceFile finds.
std::vector<DeviceRecord> ReadDeviceFile(const std::filesystem::path& path);

// Writes the file whole, for the user alone (mode 0600; on Windows a
// protected DACL that grants the user's SID alone), through a temporary
// file renamed over it, so that a full disk never leaves half a file.
// Throws "Cannot write <path>: <reason>".
void WriteDeviceFile(const std::filesystem::path& path, const std::vector<DeviceRecord>& devices);

}  // namespace planora::remote
