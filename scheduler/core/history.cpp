// The history's lines: plain text that people read and tools grep, the same
// on every system and in every locale.

#include "history.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "utf8_cut.h"

namespace planora {

namespace {

// "0007" from 7 with width 4, and so on: the locale never reaches a digit.
void AppendNumber(std::string& out, long long value, int width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%0*lld", width, value);
  out += buffer;
}

// ", 3600 s late (daylight saving)", or nothing for a launch in its second.
std::string LateText(long long lateSeconds, LateReason reason) {
  if (lateSeconds == 0 && reason == LateReason::None) return {};
  std::string text = ", ";
  if (lateSeconds != 0) {
    text += std::to_string(lateSeconds);
    text += " s ";
  }
  text += "late";
  if (reason != LateReason::None) {
    text += " (";
    text += ReasonName(reason);
    text += ')';
  }
  return text;
}

}  // namespace

std::string_view KindName(LaunchKind kind) {
  switch (kind) {
    case LaunchKind::Start:
      return "start";
    case LaunchKind::Stop:
      return "stop";
    case LaunchKind::Shutdown:
      return "shut-down";
    case LaunchKind::RunFile:
      return "run-file";
  }
  return "launch";
}

std::string_view ReasonName(LateReason reason) {
  switch (reason) {
    case LateReason::None:
      return "";
    case LateReason::Stall:
      return "stall";
    case LateReason::TimeStep:
      return "time step";
    case LateReason::DaylightSaving:
      return "daylight saving";
    case LateReason::Resume:
      return "resume";
  }
  return "";
}

std::string LocalTimeText(const DateTime& when) {
  const Date& date = when.date;
  const TimeOfDay time = when.time;
  std::string text;
  AppendNumber(text, date.year, 4);
  text += '-';
  AppendNumber(text, date.month, 2);
  text += '-';
  AppendNumber(text, date.day, 2);
  text += ' ';
  AppendNumber(text, time.Hour(), 2);
  text += ':';
  AppendNumber(text, time.Minute(), 2);
  text += ':';
  AppendNumber(text, time.Second(), 2);
  return text;
}

std::string MomentText(const LocalMoment& when) {
  std::string text = LocalTimeText(when.local);
  // The offset in whole minutes, as +hhmm or -hhmm.
  const long long minutes = std::llabs(static_cast<long long>(when.utcOffsetSeconds)) / 60;
  text += when.utcOffsetSeconds < 0 ? " -" : " +";
  AppendNumber(text, minutes / 60, 2);
  AppendNumber(text, minutes % 60, 2);
  return text;
}

namespace {

// What is escaped besides the control characters.
enum class Escapes {
  ControlsOnly,
  Backslash,           // a field of a tab-separated line
  BackslashAndQuotes,  // a text in quotes
};

// Appends `c` to `out`, escaped where it is a control character or, as
// `escapes` says, a backslash or a double quote.
void AppendEscaped(std::string& out, char c, Escapes escapes = Escapes::ControlsOnly) {
  const auto byte = static_cast<unsigned char>(c);
  if (c == '\\' && escapes != Escapes::ControlsOnly) {
    out += "\\\\";
  } else if (c == '"' && escapes == Escapes::BackslashAndQuotes) {
    out += "\\\"";
  } else if (byte >= 0x20 && byte != 0x7f) {
    out += c;
  } else if (c == '\r') {
    out += "\\r";
  } else if (c == '\n') {
    out += "\\n";
  } else if (c == '\t') {
    out += "\\t";
  } else {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xf];
  }
}

}  // namespace

std::string EscapeControls(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) AppendEscaped(escaped, c);
  return escaped;
}

std::string EscapeField(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) AppendEscaped(escaped, c, Escapes::Backslash);
  return escaped;
}

std::string QuotedText(std::string_view text) {
  std::string quoted;
  quoted.reserve(std::min(text.size(), kMaxQuotedBytes + kCutMark.size()));
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    // An escape goes in whole or not at all.
    std::string next;
    AppendEscaped(next, text[i], Escapes::BackslashAndQuotes);
    if (quoted.size() + next.size() > kMaxQuotedBytes) break;
    quoted += next;
  }
  if (i == text.size()) return quoted;
  // Not inside a UTF-8 sequence: give back the lead and continuation bytes of
  // a character that did not fit whole (at most three; in a single-byte code
  // page these bytes are characters of their own and no more than three go).
  // Each of these bytes went in as one byte of its own (no escape).
  quoted.resize(quoted.size() - (i - Utf8CutPoint(text, i)));
  quoted += kCutMark;
  return quoted;
}

std::string HistoryLine(const HistoryEntry& entry) {
  std::string line = MomentText(entry.when);
  line += " slot ";
  line += std::to_string(entry.slot);
  line += ' ';
  line += KindName(entry.kind);
  line += " \"";
  line += QuotedText(entry.file);
  line += '"';
  if (!entry.parameters.empty()) {
    line += " \"";
    line += QuotedText(entry.parameters);
    line += '"';
  }
  line += entry.result.started ? " started" : " failed";
  if (!entry.result.ran.empty()) {
    line += " (";
    line += QuotedText(entry.result.ran);
    line += ')';
  }
  if (!entry.result.started && !entry.result.failure.empty()) {
    line += ": ";
    line += QuotedText(entry.result.failure);
  }
  line += LateText(entry.lateSeconds, entry.reason);
  if (!entry.notSaved.empty()) {
    line += "; schedule not saved: ";
    line += QuotedText(entry.notSaved);
  }
  return line;
}

std::string GapLine(const LocalMoment& when, long long gapSeconds, LateReason reason, const std::string& what) {
  return MomentText(when) + " " + GapText(gapSeconds, reason, what);
}

std::string GapText(long long gapSeconds, LateReason reason, const std::string& what) {
  std::string line = "gap of ";
  line += std::to_string(gapSeconds);
  line += " s";
  if (reason != LateReason::None) {
    line += " (";
    line += ReasonName(reason);
    line += ')';
  }
  if (!what.empty()) {
    line += ": ";
    line += EscapeControls(what);
  }
  return line;
}

std::string NoteLine(const LocalMoment& when, std::string_view what) {
  std::string line = MomentText(when);
  line += ' ';
  line += EscapeControls(what);
  return line;
}

}  // namespace planora
