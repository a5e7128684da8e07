/*
 * Packs arguments and answers into the text that travels between a caller and the running copy,
 * and unpacks them at the other end. CommandRequestLine and CommandRequestArguments are a pair, as
 * are CommandAnswerText and CommandAnswerOfText, so a change to one side's format needs the same
 * change in its partner.
 */
#include "command_wire.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace planora {

namespace {

constexpr std::string_view kRequestWord = "command";

bool HoldsLineBreakOrTab(std::string_view text) { return text.find_first_of("\t\r\n") != std::string_view::npos; }

}  // namespace

std::vector<std::string> OwnArguments(const std::vector<std::string>& argv) {
  const auto first = std::ranges::find_if(argv, [](const std::string& arg) { return arg.starts_with("--"); });
  return {first, argv.end()};
}

std::string CommandRequestLine(const std::vector<std::string>& args) {
  std::string line(kRequestWord);
  for (const std::string& arg : args) {
    if (HoldsLineBreakOrTab(arg)) throw std::invalid_argument("an argument holds a tab or a line break");
    line += '\t';
    line += arg;
  }
  return line + "\n";
}

std::optional<std::vector<std::string>> CommandRequestArguments(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  if (!line.starts_with(kRequestWord)) return std::nullopt;
  line.remove_prefix(kRequestWord.size());
  std::vector<std::string> args;
  // The bare word means no arguments, whereas a tab after it means at least one: "command\t" gives
  // a single empty argument. A longer word such as "commands" is turned down by the next check.
  if (line.empty()) return args;
  if (line.front() != '\t') return std::nullopt;
  line.remove_prefix(1);
  for (;;) {
    const std::size_t tab = line.find('\t');
    args.emplace_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return args;
    line.remove_prefix(tab + 1);
  }
}

std::string CommandAnswerText(const CommandAnswer& answer) {
  std::string text = std::to_string(answer.exitCode) + "\n" + answer.text;
  // The caller takes an answer that ends in a line break as whole.
  if (!text.ends_with('\n')) text += '\n';
  return text;
}

CommandAnswer CommandAnswerOfText(std::string_view text) {
  const std::size_t end = text.find('\n');
  // Stays -1 unless the whole first line is a number, so a missing line break, "2x" and an
  // overflowing number all end in the not-answering reply below, before end is used to cut the
  // text.
  int exitCode = -1;
  if (end != std::string_view::npos && end > 0) {
    const auto [stop, error] = std::from_chars(text.data(), text.data() + end, exitCode);
    if (error != std::errc{} || stop != text.data() + end) exitCode = -1;
  }
  if (exitCode < 0 || exitCode > 255) return {1, std::string(kNotAnswering) + "\n"};
  return {exitCode, std::string(text.substr(end + 1))};
}

}  // namespace planora
