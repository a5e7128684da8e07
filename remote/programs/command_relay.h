#pragma once
// The relay of planora-remote: each request goes to the running planora as
// the command line's does (command_line.h), over its socket on Linux and
// over the user's pipe on Windows, with the same
// checks of who answers. With no copy running, reads come from the store
// under its lock, held for that read alone, and writes are refused.

#include "schedule_relay.h"

namespace planora::remote {

class CommandRelay final : public ScheduleRelay {
 public:
  RelayAnswer Ask(const std::vector<std::string>& args) override;
#ifdef _WIN32
  // planora.exe's texts are in the ANSI code page: a value that it cannot
  // hold is refused, never stored with '?' in place of a character.
  std::optional<std::string> Unsendable(std::string_view field, std::string_view text) override;
#endif
};

}  // namespace planora::remote
