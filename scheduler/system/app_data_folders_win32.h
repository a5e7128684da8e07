#pragma once
// The user's application data folders, without std::filesystem, which the
// console program does without: the local one (%LOCALAPPDATA%), where
// planora keeps its history, its lock file and a browser's redirect page,
// and the roaming one (%APPDATA%), which follows the user to another PC and
// holds planora-remote's paired devices.

#include <string>

namespace planora {

// %LOCALAPPDATA% as the environment gives it, else the shell's
// CSIDL_LOCAL_APPDATA; empty when neither is known.
std::wstring LocalAppDataFolder();

// %APPDATA% as the environment gives it, else the shell's CSIDL_APPDATA;
// empty when neither is known.
std::wstring RoamingAppDataFolder();

}  // namespace planora
