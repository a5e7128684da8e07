#pragma once
// A stand-in for xdg-open, put first on PATH: it keeps its arguments (one a
// line) in <log>/args, the mode of the file named by its first argument in
// <log>/mode (as stat prints it: "600") and the file's bytes in <log>/page,
// the signals it was started with ignored in <log>/ignored (the SigIgn line
// of its status, in hex), and prints a line of its own, as browsers do.
// <log>/args appears last, whole.

#include <filesystem>
#include <fstream>
#include <string>

namespace planora::remote::test {

inline void WriteXdgOpenStandIn(const std::filesystem::path& bin, const std::filesystem::path& log) {
  std::filesystem::create_directories(bin);
  std::filesystem::create_directories(log);
  const std::filesystem::path program = bin / "xdg-open";
  std::ofstream(program) << "#!/bin/sh\n"
                         << "log='" << log.string() << "'\n"
                         << "printf '%s\\n' \"$@\" > \"$log/args.part\"\n"
                         << "stat -c %a \"$1\" > \"$log/mode\"\n"
                         << "cat \"$1\" > \"$log/page\"\n"
                         << "sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status > \"$log/ignored\"\n"
                         << "echo 'Opening in existing browser session.'\n"
                         << "mv \"$log/args.part\" \"$log/args\"\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

}  // namespace planora::remote::test
