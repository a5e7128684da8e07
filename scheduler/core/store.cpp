/*
 * Saves and loads a schedule through one table of rows, each tying a stored value's name to a slot
 * and a kind of value; the notes and the channel list live in text files. Saving turns each row
 * into text and hands the whole batch to the registry, while loading walks the same rows and gives
 * each text to the matching setter of ScheduleFields. Both deal with the notes first.
 * StoreHoldsSchedule tells whether any row is stored, and LoadNewSchedule fills the fields from a
 * fresh Schedule instead.
 */
#include "store.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

#include "line_text.h"
#include "model_fields.h"
#include "quoted_input.h"
#include "text_encoding.h"

namespace planora {

namespace {

// Which slots have a kind of value, in the order in which they are stored.
enum class SlotSet { Recording, Action, All };

// One kind of value: its slots and the control whose name it bears.
struct RowGroup {
  Field field;
  SlotSet slots;
  std::string_view SlotInfo::*control;
  bool fallbackIsName;  // an absent value reads as its own name, else empty
};

constexpr std::array<RowGroup, 6> kRowGroups = {{
    {Field::Name, SlotSet::Recording, &SlotInfo::name, true},
    {Field::File, SlotSet::Action, &SlotInfo::channelOrFile, true},
    {Field::Start, SlotSet::All, &SlotInfo::start, true},
    {Field::Stop, SlotSet::Recording, &SlotInfo::stop, true},
    {Field::Channel, SlotSet::Recording, &SlotInfo::channelOrFile, false},
    {Field::Armed, SlotSet::All, &SlotInfo::armedValue, false},
}};

// The size is the sum of the groups: 10 names, 3 files, 14 start times, 10 stops, 10 channels and
// 14 flags make 61. A row too many throws in at(), a row too few at the check after the loops.
std::array<StoredRow, 61> BuildRows() {
  std::array<StoredRow, 61> rows{};
  std::size_t next = 0;
  for (const RowGroup& group : kRowGroups) {
    for (int slot = 1; slot <= kSlotCount; ++slot) {
      const bool inSet = group.slots == SlotSet::All ||
                         (group.slots == SlotSet::Recording ? IsRecordingSlot(slot) : IsActionSlot(slot));
      // The shut-down slot has no run-file text, so no value for it.
      const std::string_view name = Slot(slot).*group.control;
      if (!inSet || name.empty()) continue;
      rows.at(next++) = StoredRow{name, slot, group.field, group.fallbackIsName ? name : std::string_view{}};
    }
  }
  if (next != rows.size()) throw std::logic_error("stored rows do not fill the table");
  return rows;
}

// A stored armed flag: any number, zero or not; nothing else.
bool ArmedFromText(const std::string& text) {
  double number = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  // from_chars ignores the locale and stops at the first character it cannot use, so "1x" fails on
  // stop != end; "inf" and "nan" parse and fail only on isfinite. "-1" and "0.5" count as armed,
  // "0.0" as disarmed.
  if (text.empty() || error != std::errc{} || stop != end || !std::isfinite(number)) {
    throw std::runtime_error(QuotedInput(text) + " is not a valid boolean value");
  }
  return number != 0;
}

void GiveToWindow(ScheduleFields& fields, const StoredRow& row, const std::string& text, const TimeFormat& format) {
  switch (row.field) {
    case Field::Start:
    case Field::Stop:
      fields.SetTime(row.slot, row.field, TimeFromText(format, text));
      return;
    case Field::Armed:
      fields.SetArmedAndCheckBox(row.slot, ArmedFromText(text));
      return;
    case Field::Name:
    case Field::File:
    case Field::Channel:
      fields.SetText(row.slot, row.field, text);
      return;
  }
}

}  // namespace

const std::array<StoredRow, 61>& StoredRows() {
  // Built at the first call, not at program start, so that it does not depend on another source
  // file's globals being initialised first.
  static const std::array<StoredRow, 61> rows = BuildRows();
  return rows;
}

std::string StoredText(ScheduleFields& fields, const StoredRow& row, const TimeFormat& format) {
  switch (row.field) {
    case Field::Start:
    case Field::Stop:
      return TimeText(format, fields.Time(row.slot, row.field));
    case Field::Armed:
      return std::string(fields.Armed(row.slot) ? kArmedText : kDisarmedText);
    case Field::Name:
    case Field::File:
    case Field::Channel:
      break;
  }
  return fields.Text(row.slot, row.field);
}

void SaveSchedule(ScheduleFields& fields, Registry& registry, TextFiles& files, const TimeFormat& format) {
  // The notes are CR LF text already; making sure of it keeps the file's
  // line breaks right whatever the box hands over.
  const std::string notesFile(kNotesFile);
  // Skipped only when the notes are unchanged and their file is there. This comes before the
  // registry, so a failed write throws with no stored value touched.
  if (!fields.NotesUnchanged() || !files.Exists(notesFile)) files.WriteAll(notesFile, NotesText(fields.Notes()));
  std::vector<StoredValue> values;
  values.reserve(StoredRows().size());
  for (const StoredRow& row : StoredRows()) values.push_back({row.valueName, StoredText(fields, row, format)});
  registry.WriteStoredTexts(kStoreKey, values);
}

namespace {

void LoadNotes(ScheduleFields& fields, TextFiles& files) {
  const std::string notesFile(kNotesFile);
  if (!files.Exists(notesFile)) return;
  const std::string bytes = files.ReadAll(notesFile, kNotesCapacity);
  if (bytes.size() > kNotesCapacity) throw std::runtime_error("Text exceeds memo capacity");
  std::string notes = NotesText(bytes);
  // Checked again because a lone CR or LF grows to two bytes: a file of exactly kNotesCapacity
  // bytes with one lone LF ends up one byte over.
  if (notes.size() > kNotesCapacity) throw std::runtime_error("Text exceeds memo capacity");
  fields.SetNotes(notes);
}

// One snapshot of the store for the reads in its scope.
class ReadScope {
 public:
  explicit ReadScope(Registry& registry) : registry_(registry) { registry_.BeginRead(); }
  // Runs also when a read or a parse throws, so a snapshot once begun is ended.
  ~ReadScope() { registry_.EndRead(); }
  ReadScope(const ReadScope&) = delete;
  ReadScope& operator=(const ReadScope&) = delete;

 private:
  Registry& registry_;
};

}  // namespace

bool Registry::HoldsValue(std::string_view key, std::string_view name) {
  constexpr std::string_view kOneFallback;
  constexpr std::string_view kOtherFallback = "\x01";
  try {
    // An absent value reads back as whichever fallback was passed, so neither comparison differs.
    // A stored text can equal at most one of two different fallbacks, so the other read reveals
    // it.
    return ReadStoredText(key, name, kOneFallback) != kOneFallback ||
           ReadStoredText(key, name, kOtherFallback) != kOtherFallback;
  } catch (const StoreUnreadable&) {
    // Has to come before the general handler, which would report an unreadable store as holding a
    // value.
    throw;
  } catch (const std::exception&) {
    return true;  // there, but no text: the load says so in its own words
  }
}

bool StoreHoldsSchedule(Registry& registry) {
  const ReadScope scope(registry);
  for (const StoredRow& row : StoredRows()) {
    if (registry.HoldsValue(kStoreKey, row.valueName)) return true;
  }
  return false;
}

void LoadSchedule(ScheduleFields& fields, Registry& registry, TextFiles& files, const TimeFormat& format) {
  LoadNotes(fields, files);
  const ReadScope scope(registry);
  for (const StoredRow& row : StoredRows()) {
    // Rows are set one at a time, so a text that does not parse throws with the earlier rows
    // already in the fields.
    GiveToWindow(fields, row, registry.ReadStoredText(kStoreKey, row.valueName, row.fallback), format);
  }
}

void LoadNewSchedule(ScheduleFields& fields, TextFiles& files) {
  LoadNotes(fields, files);
  Schedule fresh;
  ModelFields initial(fresh);
  for (const StoredRow& row : StoredRows()) {
    switch (row.field) {
      case Field::Start:
      case Field::Stop:
        fields.SetTime(row.slot, row.field, initial.Time(row.slot, row.field));
        break;
      case Field::Armed:
        fields.SetArmedAndCheckBox(row.slot, initial.Armed(row.slot));
        break;
      case Field::Name:
      case Field::File:
      case Field::Channel:
        fields.SetText(row.slot, row.field, initial.Text(row.slot, row.field));
        break;
    }
  }
}

namespace {

// canali.txt's bytes, up to its capacity.
std::string ChannelListBytes(TextFiles& files) {
  const std::string name(kChannelFile);
  std::string bytes = files.ReadAll(name, kChannelListCapacity);
  if (bytes.size() > kChannelListCapacity) throw std::runtime_error("Cannot open file " + name + ": larger than 1 MiB");
  return bytes;
}

}  // namespace

std::vector<std::string> ReadChannelList(TextFiles& files) {
  const std::string bytes = ChannelListBytes(files);
  // A view into bytes, which must outlive it. Cutting before decoding keeps whatever follows the
  // zero byte out of the choice of encoding.
  const std::string_view list = UpToZeroByte(bytes);
  return SplitLines(DecodeText(list, EncodingOf(list)));
}

std::vector<std::string> ReadChannelListBytes(TextFiles& files) {
  const std::string bytes = ChannelListBytes(files);
  return SplitLines(UpToZeroByte(bytes));
}

}  // namespace planora
