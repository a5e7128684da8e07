#pragma once
// Messages about files named from the working folder: where such a name
// really lies, and the one line on standard error that says what is wrong.

#include <string>
#include <string_view>

namespace planora {

// The full name that `name` stands for from the working folder, ".." taken
// away (e.g. "../Vidmora.exe" in /home/anna/planora is /home/anna/Vidmora.exe);
// `name` itself when the working folder cannot be told.
std::string FullPath(const std::string& name) noexcept;

// Writes "planora: <text>" as one line to standard error.
void SayOnStandardError(std::string_view text) noexcept;

}  // namespace planora
