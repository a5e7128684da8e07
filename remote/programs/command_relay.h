#pragma once
// The relay of planora-remote on Linux: each request goes to the running
// planora over its socket as the command line's does (command_line_posix.h).
// With no copy running, reads come from the store under its lock, held for
// that read alone, and writes are refused.

#include "schedule_relay.h"

namespace planora::remote {

class CommandRelay final : public ScheduleRelay {
 public:
  RelayAnswer Ask(const std::vector<std::string>& args) override;
};

}  // namespace planora::remote
