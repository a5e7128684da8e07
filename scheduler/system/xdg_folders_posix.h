#pragma once
// The XDG base folders (the config and the state home), where planora keeps
// its store, its history, its next-wake file and planora-remote's devices.

#include <filesystem>

namespace planora {

// The user's home: $HOME, else the password database's entry; empty when
// neither knows it.
std::filesystem::path HomeFolder();

// The base folder that the environment variable `variable` names
// ("XDG_STATE_HOME"), when it holds an absolute path (the XDG rule: a
// relative one is ignored); else `belowHome` (".local/state") in the home.
std::filesystem::path XdgBaseFolder(const char* variable, const std::filesystem::path& belowHome);

}  // namespace planora
