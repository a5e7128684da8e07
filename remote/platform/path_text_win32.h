#pragma once
// A path for a message, as the program's other texts are: in the ANSI code
// page (a character that it cannot hold becomes '?', never an exception).

#include <filesystem>
#include <string>

namespace planora::remote {

std::string PathText(const std::filesystem::path& path);

}  // namespace planora::remote
