// The time text under every format of the table: any text reads as a time
// or throws the one message (the text quoted whole), and every time comes
// back from its own text.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "fuzz_support.h"
#include "time_format.h"

namespace planora::fuzz {
namespace {

void CheckParse(const TimeFormat& format, std::string_view text) {
  TimeOfDay time;
  try {
    time = TimeFromText(format, text);
  } catch (const std::runtime_error& error) {
    PLANORA_FUZZ_CHECK(QuotesWhole(error.what(), text, " is not a valid time"));
    return;
  }
  PLANORA_FUZZ_CHECK(time.ms >= 0 && time.ms < 86'400'000);
  PLANORA_FUZZ_CHECK(time == time.WholeSecond());
  // What was read is what its own text reads as.
  PLANORA_FUZZ_CHECK(TimeFromText(format, TimeText(format, time)) == time);
}

void CheckRoundTrip(const TimeFormat& format, TimeOfDay time) {
  const std::string text = TimeText(format, time);
  PLANORA_FUZZ_CHECK(TimeFromText(format, text) == time.WholeSecond());
}

}  // namespace
}  // namespace planora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace planora::fuzz;
  ByteReader reader(data, size);
  const planora::TimeOfDay time = AnyTime(reader);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const planora::TimeFormat& format : Formats()) {
    CheckParse(format, text);
    CheckRoundTrip(format, time);
  }
  return 0;
}
