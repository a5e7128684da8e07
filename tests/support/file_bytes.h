#pragma once
// Whole files as bytes, and the names in a folder.

#include <filesystem>
#include <string>
#include <vector>

namespace planora::test {

// The file's bytes; throws when it cannot be read.
std::string ReadBytes(const std::filesystem::path& path);
// The file's bytes as far as they can be read: "" for a file not there (yet).
std::string ReadBytesIfAny(const std::filesystem::path& path);
// Creates or truncates the file with `bytes`; throws when that fails.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

// The names in `folder`, sorted.
std::vector<std::string> Entries(const std::filesystem::path& folder);

}  // namespace planora::test
