// The store's load from a registry built from the input: every value absent,
// of the wrong type, or any text. The load completes, with every value in the
// schedule, or stops with one of its messages at the value that caused it.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "line_text.h"
#include "model_fields.h"
#include "schedule.h"
#include "store.h"

namespace planora::fuzz {
namespace {

// A stored value: text, or of a type that is not text.
struct Value {
  bool text = true;
  std::string content;
};

// The registry key in memory; it checks that the load reads the 61 values
// once each in table order and remembers the last one read.
class FuzzRegistry : public Registry {
 public:
  std::string ReadStoredText(std::string_view key, std::string_view name, std::string_view fallback) override {
    PLANORA_FUZZ_CHECK(key == kStoreKey);
    PLANORA_FUZZ_CHECK(reads < StoredRows().size() && StoredRows()[reads].valueName == name);
    PLANORA_FUZZ_CHECK(StoredRows()[reads].fallback == fallback);
    ++reads;
    lastType = true;
    const auto found = values.find(std::string(name));
    if (found == values.end()) return lastText = std::string(fallback);
    if (!found->second.text) {
      lastType = false;
      throw std::runtime_error("Invalid data type for '" + std::string(name) + "'");
    }
    return lastText = found->second.content;
  }
  void WriteStoredText(std::string_view, std::string_view, std::string_view) override { PLANORA_FUZZ_CHECK(false); }

  std::map<std::string, Value> values;
  std::size_t reads = 0;
  bool lastType = true;
  std::string lastText;
};

class FuzzFiles : public TextFiles {
 public:
  bool Exists(const std::string& name) override { return notes && name == kNotesFile; }
  std::string ReadAll(const std::string& name, std::size_t maxBytes) override {
    if (!Exists(name)) throw std::runtime_error("Cannot open file " + name);
    return notes->substr(0, maxBytes < notes->size() ? maxBytes + 1 : std::string::npos);
  }
  void WriteAll(const std::string&, std::string_view) override { PLANORA_FUZZ_CHECK(false); }

  std::optional<std::string> notes;
};

// A value that reads: a time text, an armed flag, or the row's own name.
std::string ReadableValue(ByteReader& reader, const StoredRow& row, const TimeFormat& format) {
  switch (row.field) {
    case Field::Start:
    case Field::Stop:
      return TimeText(format, AnyTime(reader));
    case Field::Armed:
      return reader.Flag() ? "-1" : "0";
    case Field::Name:
    case Field::File:
    case Field::Channel:
      break;
  }
  return std::string(row.valueName);
}

}  // namespace
}  // namespace planora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace planora;
  using namespace planora::fuzz;
  ByteReader reader(data, size);
  const std::uint8_t setup = reader.Byte();
  const TimeFormat& format = Formats()[(setup >> 2) % Formats().size()];

  FuzzRegistry registry;
  for (const StoredRow& row : StoredRows()) {
    switch (reader.Byte() % 4) {
      case 0:  // absent
        break;
      case 1:
        registry.values[std::string(row.valueName)] = Value{false, {}};
        break;
      case 2:
        registry.values[std::string(row.valueName)] = Value{true, reader.Text()};
        break;
      case 3:
        registry.values[std::string(row.valueName)] = Value{true, ReadableValue(reader, row, format)};
        break;
    }
  }
  FuzzFiles files;
  if (setup & 1) {
    files.notes = std::string(reader.Rest());
    // Rarely, notes beyond what the box takes.
    if ((setup & 2) && !files.notes->empty() && files.notes->front() == '!') {
      files.notes->resize(kNotesCapacity + 1, 'x');
    }
  }

  Schedule schedule;
  ModelFields fields(schedule);
  try {
    LoadSchedule(fields, registry, files, format);
  } catch (const std::runtime_error& error) {
    const std::string message = error.what();
    if (registry.reads == 0) {
      // The file is refused by its size before it is read as text, and the
      // text by its own size (line breaks grow to two bytes).
      PLANORA_FUZZ_CHECK(files.notes &&
                         (files.notes->size() > kNotesCapacity || NotesText(*files.notes).size() > kNotesCapacity));
      PLANORA_FUZZ_CHECK(message == "Text exceeds memo capacity");
      return 0;
    }
    const StoredRow& row = StoredRows()[registry.reads - 1];
    if (!registry.lastType) {
      PLANORA_FUZZ_CHECK(message == AsWhat("Invalid data type for '" + std::string(row.valueName) + "'"));
    } else if (row.field == Field::Start || row.field == Field::Stop) {
      PLANORA_FUZZ_CHECK(QuotesWhole(message, registry.lastText, " is not a valid time"));
    } else {
      PLANORA_FUZZ_CHECK(row.field == Field::Armed);
      PLANORA_FUZZ_CHECK(QuotesWhole(message, registry.lastText, " is not a valid boolean value"));
    }
    return 0;
  }

  // A completed load read every value and holds each.
  PLANORA_FUZZ_CHECK(registry.reads == StoredRows().size());
  if (files.notes) PLANORA_FUZZ_CHECK(fields.Notes() == NotesText(*files.notes));
  for (const StoredRow& row : StoredRows()) {
    const auto found = registry.values.find(std::string(row.valueName));
    const std::string stored = found != registry.values.end() ? found->second.content : std::string(row.fallback);
    switch (row.field) {
      case Field::Start:
      case Field::Stop:
        PLANORA_FUZZ_CHECK(fields.Time(row.slot, row.field) == TimeFromText(format, stored));
        PLANORA_FUZZ_CHECK(StoredText(fields, row, format) == TimeText(format, TimeFromText(format, stored)));
        break;
      case Field::Armed:
        PLANORA_FUZZ_CHECK(StoredText(fields, row, format) == (fields.Armed(row.slot) ? "-1" : "0"));
        break;
      case Field::Name:
      case Field::File:
      case Field::Channel:
        PLANORA_FUZZ_CHECK(fields.Text(row.slot, row.field) == stored);
        PLANORA_FUZZ_CHECK(StoredText(fields, row, format) == stored);
        break;
    }
  }
  return 0;
}
