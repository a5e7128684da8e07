#pragma once
// What the fuzz targets share: a reader that takes values off the input
// bytes, a check that stops the run, and the table of time formats.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quoted_input.h"
#include "time_format.h"

namespace planora::fuzz {

// Stops the run with a message when a property does not hold; libFuzzer
// keeps the input that did it.
#define PLANORA_FUZZ_CHECK(condition)                                                    \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)

// A message as std::exception::what() hands it out: a C string, so a
// message that quotes a text with a zero byte in it ends there.
inline std::string AsWhat(const std::string& message) { return message.substr(0, message.find('\0')); }

// Whether `message` quotes `text` whole and then says `what`: its control
// characters escaped (QuotedInput), so that none is left in the message to
// cut it short at a zero byte or to reach a terminal.
inline bool QuotesWhole(std::string_view message, std::string_view text, std::string_view what) {
  const bool controlFree = std::none_of(message.begin(), message.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
  return controlFree && message == QuotedInput(text) + std::string(what);
}

// Whether UTF-8 `text` holds a character that no name from the network may
// hold, found by its bytes: a C0 control or DEL, a C1 control (C2 80 to
// C2 9F), a mark (E2 80 8E, E2 80 8F), an embedding or override (E2 80 AA to
// E2 80 AE) or an isolate (E2 81 A6 to E2 81 A9).
inline bool HoldsNetworkControl(std::string_view text) {
  const auto at = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned byte = at(i);
    if (byte < 0x20 || byte == 0x7f) return true;
    if (byte == 0xC2 && at(i + 1) >= 0x80 && at(i + 1) <= 0x9F) return true;
    if (byte == 0xE2 && at(i + 1) == 0x80 && (at(i + 2) == 0x8E || at(i + 2) == 0x8F)) return true;
    if (byte == 0xE2 && at(i + 1) == 0x80 && at(i + 2) >= 0xAA && at(i + 2) <= 0xAE) return true;
    if (byte == 0xE2 && at(i + 1) == 0x81 && at(i + 2) >= 0xA6 && at(i + 2) <= 0xA9) return true;
  }
  return false;
}

// Takes values off the front of the input; once it is used up, every value
// is zero or empty.
class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}

  std::uint8_t Byte() {
    if (rest_.empty()) return 0;
    const auto byte = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return byte;
  }
  std::uint32_t Number() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | Byte();
    return value;
  }
  bool Flag() { return (Byte() & 1) != 0; }
  // A text of up to 255 bytes, its length in the first byte.
  std::string Text() {
    const std::size_t length = std::min<std::size_t>(Byte(), rest_.size());
    std::string text(rest_.substr(0, length));
    rest_.remove_prefix(length);
    return text;
  }
  std::string_view Rest() {
    const std::string_view rest = rest_;
    rest_ = {};
    return rest;
  }
  bool Empty() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

// A time of day with milliseconds, 0 .. 86'399'999.
inline TimeOfDay AnyTime(ByteReader& reader) {
  return TimeOfDay{static_cast<std::int32_t>(reader.Number() % 86'400'000u)};
}

inline TimeFormat TwelveHour(std::string am, std::string pm, bool before) {
  TimeFormat format;
  format.twelveHour = true;
  format.amText = std::move(am);
  format.pmText = std::move(pm);
  format.markerBeforeTime = before;
  return format;
}

// The time formats that users' settings give: 24-hour, 12-hour with the
// marker after and before the time, "." as separator, no leading zero, an
// empty AM text, an empty PM text, both empty, markers of several bytes.
inline const std::vector<TimeFormat>& Formats() {
  static const std::vector<TimeFormat> formats = [] {
    std::vector<TimeFormat> all;
    all.push_back(TimeFormat{});
    all.push_back(TwelveHour("AM", "PM", false));
    all.push_back(TwelveHour("AM", "PM", true));
    TimeFormat dotted;
    dotted.timeSeparator = ".";
    all.push_back(dotted);
    TimeFormat noZero;
    noZero.hourLeadingZero = false;
    all.push_back(noZero);
    TimeFormat dottedTwelve = TwelveHour("a.m.", "p.m.", false);
    dottedTwelve.timeSeparator = ".";
    dottedTwelve.hourLeadingZero = false;
    all.push_back(dottedTwelve);
    all.push_back(TwelveHour("", "PM", false));
    all.push_back(TwelveHour("AM", "", false));
    all.push_back(TwelveHour("", "", false));
    all.push_back(TwelveHour("\xE5\x8D\x88\xE5\x89\x8D", "\xE5\x8D\x88\xE5\xBE\x8C", true));  // 午前, 午後
    all.push_back(TwelveHour("\xCF\x80.\xCE\xBC.", "\xCE\xBC.\xCE\xBC.", false));             // π.μ., μ.μ.
    return all;
  }();
  return formats;
}

}  // namespace planora::fuzz
