#pragma once
// The wire between a command line's caller and the running copy, the same on
// the Linux socket and the Windows pipe: one request line per connection,
// one answer, then close.
//   request:  "command" then for each argument "\t" + argument, then "\n"
//             (an argument holding a tab, CR or LF is refused locally, exit 2)
//   answer:   "<exit status>\n" + text

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_channel_texts.h"

namespace planora {

// What a command answers: exit status, and the text that goes to standard
// output when the status is 0, to standard error otherwise.
struct CommandAnswer {
  int exitCode = 0;
  std::string text;
  friend bool operator==(const CommandAnswer&, const CommandAnswer&) = default;
};

// planora's own arguments out of a program's argv (argv[0] excluded): from the
// first argument that begins with "--" on; empty when there is none (the
// window starts as today).
std::vector<std::string> OwnArguments(const std::vector<std::string>& argv);

std::string CommandRequestLine(const std::vector<std::string>& args);
// None when not a command line. The line may come with or without its "\n".
std::optional<std::vector<std::string>> CommandRequestArguments(std::string_view line);
std::string CommandAnswerText(const CommandAnswer& answer);
CommandAnswer CommandAnswerOfText(std::string_view text);  // a malformed answer -> exit 1 "planora does not answer"

}  // namespace planora
