#pragma once
// Keeping the schedule across runs: the 61 stored values under the user's
// registry key, the notes file and the channel list.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "schedule.h"
#include "time_format.h"

namespace planora {

inline constexpr std::string_view kStoreKey = "Software\\orvelia\\";
inline constexpr std::string_view kNotesFile = "memo.txt";
inline constexpr std::string_view kChannelFile = "canali.txt";

// The current user's registry (or what stands in for it).
class Registry {
 public:
  virtual ~Registry() = default;
  // The stored text, or `fallback` when the key or the value is absent.
  virtual std::string ReadStoredText(std::string_view key, std::string_view name, std::string_view fallback) = 0;
  virtual void WriteStoredText(std::string_view key, std::string_view name, std::string_view text) = 0;
};

// Whole-file reads and writes in the working directory.
class TextFiles {
 public:
  virtual ~TextFiles() = default;
  virtual bool Exists(const std::string& name) = 0;
  // Throws "Cannot open file <name>".
  virtual std::string ReadAll(const std::string& name) = 0;
  // Creates or truncates; throws "Cannot create file <name>".
  virtual void WriteAll(const std::string& name, std::string_view bytes) = 0;
};

// What a stored value holds of its slot.
enum class Field { Name, File, Start, Stop, Channel, Armed };

struct StoredRow {
  std::string_view valueName;  // also the name of the control that shows it
  int slot;
  Field field;
  std::string_view fallback;   // read when the value is absent
};

// The 61 rows in the order in which they are saved and loaded.
const std::array<StoredRow, 61>& StoredRows();

// The window's values, as the store reads and sets them.
class ScheduleFields {
 public:
  virtual ~ScheduleFields() = default;
  virtual std::string Text(int slot, Field field) = 0;           // Name, File, Channel
  virtual void SetText(int slot, Field field, const std::string& text) = 0;
  virtual TimeOfDay Time(int slot, Field field) = 0;             // Start, Stop
  virtual void SetTime(int slot, Field field, TimeOfDay time) = 0;
  virtual bool Armed(int slot) = 0;
  // Sets the armed flag and the check box; a box that changes state runs the
  // armed-flag rule.
  virtual void SetArmedAndCheckBox(int slot, bool armed) = 0;
  virtual std::string Notes() = 0;  // lines joined by CR LF
  virtual void SetNotes(const std::string& notes) = 0;
};

void SaveSchedule(ScheduleFields& fields, Registry& registry, TextFiles& files, const TimeFormat& format);
void LoadSchedule(ScheduleFields& fields, Registry& registry, TextFiles& files, const TimeFormat& format);

// canali.txt as a list of entries; throws "Cannot open file canali.txt".
std::vector<std::string> ReadChannelList(TextFiles& files);

}  // namespace planora
