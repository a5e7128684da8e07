#pragma once
// Folders that planora makes for the user's own files (the store, the
// history, the copy's socket): for this user alone.

#include <string>

namespace planora {

// Makes `folder` (an absolute path) and every folder above it that is
// missing, each with mode 0700; folders already there stay as they are.
// Whether `folder` is a folder afterwards.
bool MakePrivateFolders(const std::string& folder);

}  // namespace planora
