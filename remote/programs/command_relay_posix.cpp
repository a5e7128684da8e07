#include "command_relay.h"

#include "command_line.h"

namespace planora::remote {

RelayAnswer CommandRelay::Ask(const std::vector<std::string>& args) {
  CommandLineOptions options;
  options.setsWithoutCopy = false;
  const CommandLineAnswer answer = AnswerCommandLine(args, options);
  return {answer.answer.exitCode, answer.answer.text, answer.fromRunningCopy};
}

}  // namespace planora::remote
