#include "command_relay.h"

#include "code_page_text_win32.h"
#include "command_arguments.h"
#include "command_line.h"

namespace planora::remote {

RelayAnswer CommandRelay::Ask(const std::vector<std::string>& args) {
  // planora.exe reads its arguments in the ANSI code page. The values to
  // set were checked (Unsendable); what else cannot be held there (a
  // device's name in the history line) is marked with '?'.
  std::vector<std::string> own;
  own.reserve(args.size());
  for (const std::string& arg : args) own.push_back(Utf8ToCodePageOrMarks(arg));
  CommandLineOptions options;
  options.setsWithoutCopy = false;
  const CommandLineAnswer answer = AnswerCommandLine(own, options);
  // The JSON listing is UTF-8 already (schedule_json.h); every other text
  // (a slot's line, a message that quotes a value or a path) is in the
  // code page.
  const bool json = IsJsonListing(args) && answer.answer.exitCode == 0;
  return {answer.answer.exitCode, json ? answer.answer.text : CodePageToUtf8(answer.answer.text),
          answer.fromRunningCopy};
}

std::optional<std::string> CommandRelay::Unsendable(std::string_view field, std::string_view text) {
  if (Utf8ToCodePage(text)) return std::nullopt;
  return NotInCodePage(field);
}

}  // namespace planora::remote
