#include "store_answer.h"

#include <map>
#include <optional>
#include <stdexcept>

#include "command_arguments.h"
#include "model_fields.h"
#include "quoted_input.h"
#include "schedule_json.h"
#include "schedule_listing.h"

namespace planora {

namespace {

// A store that holds none of the values, with no copy running.
constexpr std::string_view kNothingStored = "No schedule is stored yet: start planora and save it (Salva) once";

void ApplyTo(ScheduleFields& fields, const Edit& edit) {
  switch (edit.field) {
    case Field::Start:
    case Field::Stop:
      fields.SetTime(edit.slot, edit.field, edit.time);
      return;
    case Field::Armed:
      fields.SetArmedAndCheckBox(edit.slot, edit.armed);
      return;
    case Field::Name:
    case Field::File:
    case Field::Channel:
      fields.SetText(edit.slot, edit.field, edit.text);
      return;
  }
}

// The values read by a load, by name, so that the form of the stored times
// can be told afterwards.
class ReadsKept final : public Registry {
 public:
  explicit ReadsKept(Registry& registry) : registry_(registry) {}
  std::string ReadStoredText(std::string_view key, std::string_view name, std::string_view fallback) override {
    std::string text = registry_.ReadStoredText(key, name, fallback);
    read_[std::string(name)] = text;
    return text;
  }
  void WriteStoredText(std::string_view key, std::string_view name, std::string_view text) override {
    registry_.WriteStoredText(key, name, text);
  }
  void WriteStoredTexts(std::string_view key, const std::vector<StoredValue>& values) override {
    registry_.WriteStoredTexts(key, values);
  }
  void BeginRead() override { registry_.BeginRead(); }
  void EndRead() noexcept override { registry_.EndRead(); }

  const std::string& Read(std::string_view name) const { return read_.at(std::string(name)); }
  bool WasRead(std::string_view name) const { return read_.contains(std::string(name)); }

 private:
  Registry& registry_;
  std::map<std::string, std::string> read_;
};

// The side files of a caller that is not the running copy: there are none.
class NoSideFiles final : public TextFiles {
 public:
  bool Exists(const std::string&) override { return false; }
  std::string ReadAll(const std::string& name, std::size_t) override {
    throw std::runtime_error("Cannot open file " + name);
  }
  void WriteAll(const std::string& name, std::string_view) override {
    throw std::runtime_error("Cannot create file " + name);
  }
};

bool IsTimeRow(const StoredRow& row) { return row.field == Field::Start || row.field == Field::Stop; }

// The form in which the stored times were written, among those that the
// locale of `format` writes: its own, with or without the hour's leading
// zero, in 12 or 24 hours. A desktop copy under another locale wrote them;
// written back in their own form, it reads them again.
TimeFormat StoredTimesFormat(const ReadsKept& reads, const TimeFormat& format) {
  // The first stored time that `form` would not write back as it stands.
  const auto firstNotWritten = [&](const TimeFormat& form) -> std::optional<std::string> {
    for (const StoredRow& row : StoredRows()) {
      if (!IsTimeRow(row)) continue;
      const std::string& text = reads.Read(row.valueName);
      if (TimeText(form, TimeFromText(format, text)) != text) return text;
    }
    return std::nullopt;
  };
  const std::optional<std::string> example = firstNotWritten(format);
  if (!example) return format;
  for (const bool twelveHour : {format.twelveHour, false}) {
    for (const bool leadingZero : {format.hourLeadingZero, !format.hourLeadingZero}) {
      TimeFormat form = format;
      form.twelveHour = twelveHour;
      form.hourLeadingZero = leadingZero;
      if (!firstNotWritten(form)) return form;
    }
  }
  throw std::runtime_error("The stored times are not in a form that this locale writes (for example " +
                           QuotedInput(*example) + "): nothing is changed");
}

// Loads the stored schedule into `fields` from `reads`; a failure says what
// stands in the way.
void LoadStored(ScheduleFields& fields, ReadsKept& reads, const TimeFormat& format) {
  NoSideFiles noSideFiles;
  try {
    LoadSchedule(fields, reads, noSideFiles, format);
  } catch (const StoreUnreadable&) {
    throw;
  } catch (const std::exception& error) {
    // An absent value reads as its own name: no schedule has been saved.
    for (const StoredRow& row : StoredRows()) {
      if (IsTimeRow(row) && reads.WasRead(row.valueName) && reads.Read(row.valueName) == row.valueName) {
        throw std::runtime_error(std::string(kNothingStored));
      }
    }
    throw std::runtime_error(std::string("The stored schedule cannot be read under this locale: ") + error.what());
  }
}

}  // namespace

CommandAnswer AnswerFromStore(Registry& registry, const TimeFormat& format, Clock& clock,
                              const std::vector<std::string>& args) {
  return Answered([&] {
    const Command command = ParseCommand(args);
    if (IsHelpOrVersion(command)) return HelpOrVersion(command);
    Schedule schedule;
    if (!StoreHoldsSchedule(registry)) {
      // Never saved: what a first start would show, said to be so. A change
      // has nothing to go into that the desktop copy would load as the user's.
      if (command.kind != CommandKind::List) throw std::runtime_error(std::string(kNothingStored));
      return CommandAnswer{0, ScheduleListing(schedule, clock.NowDateTime()) + std::string(kNewScheduleLine) + "\n"};
    }
    ModelFields fields(schedule);
    ReadsKept reads(registry);
    LoadStored(fields, reads, format);
    if (command.kind == CommandKind::List) return CommandAnswer{0, ScheduleListing(schedule, clock.NowDateTime())};
    const std::vector<Edit> edits = CommandEdits(command);
    const TimeFormat storedForm = StoredTimesFormat(reads, format);
    for (const Edit& edit : edits) ApplyTo(fields, edit);
    std::vector<StoredValue> values;
    for (const StoredRow& row : StoredRows()) values.push_back({row.valueName, StoredText(fields, row, storedForm)});
    registry.WriteStoredTexts(kStoreKey, values);
    return CommandAnswer{0, SlotLine(schedule, command.slot)};
  });
}

CommandAnswer AnswerFromStore(Registry& registry, const TimeFormat& format, Clock& clock,
                              const std::vector<std::string>& args, History* history,
                              std::function<std::string(std::string_view)> textToUtf8) {
  if (!IsJsonListing(args)) return AnswerFromStore(registry, format, clock, args);
  ScheduleJsonFacts facts;
  facts.textToUtf8 = std::move(textToUtf8);
  facts.now = clock.Read();
  if (history != nullptr) facts.history = history->LastLines(kJsonHistoryLines);
  Schedule schedule;
  try {
    if (!StoreHoldsSchedule(registry)) {
      facts.saved = false;
      return {0, ScheduleJson(schedule, facts)};
    }
    ModelFields fields(schedule);
    ReadsKept reads(registry);
    LoadStored(fields, reads, format);
  } catch (const std::exception& error) {
    facts.notShown = error.what();
    schedule = Schedule{};
  }
  return {0, ScheduleJson(schedule, facts)};
}

}  // namespace planora
