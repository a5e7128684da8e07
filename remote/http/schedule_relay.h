#pragma once
// The seam between planora-remote's routes and the running planora: every
// read and write goes to the copy that runs, over the channel of the
// command line, as `--list --json` and `--set N field=value...`. The
// program relays over the single-copy socket; the tests put in a list.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace planora::remote {

struct RelayAnswer {
  int exitCode = 1;              // as the command line's: 0 on success
  std::string text;              // its standard output, or the message of a refusal
  bool fromRunningCopy = false;  // the running copy answered, not the store
};

class ScheduleRelay {
 public:
  virtual ~ScheduleRelay() = default;
  // planora's own arguments, as the command line gives them, in UTF-8; the
  // answer's text in UTF-8.
  virtual RelayAnswer Ask(const std::vector<std::string>& args) = 0;
  // Why the value `text` of the field `field` cannot reach planora as it
  // is (planora.exe keeps texts in the ANSI code page, which may lack
  // some of its characters); none when it can.
  virtual std::optional<std::string> Unsendable(std::string_view field, std::string_view text) {
    (void)field;
    (void)text;
    return std::nullopt;
  }
};

}  // namespace planora::remote
