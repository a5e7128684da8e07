#pragma once
// Keeping the schedule across runs: the 61 stored values under the user's
// registry key, the notes file and the channel list.

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "schedule.h"
#include "time_format.h"

namespace planora {

inline constexpr std::string_view kStoreKey = "Software\\orvelia\\";
inline constexpr std::string_view kNotesFile = "memo.txt";
inline constexpr std::string_view kChannelFile = "canali.txt";

// The most the notes box takes, in bytes of its CR LF text. The notes are a
// hand-typed scratch pad of a few lines; 1 MiB is thousands of times more than
// that, still loads at once into the box, and keeps a save (which rewrites the
// file before every recording start) quick. A bigger file is not notes.
inline constexpr std::size_t kNotesCapacity = std::size_t{1} << 20;

// The most a side file is read whole; the callers ask for less.
inline constexpr std::size_t kReadAllBytes = std::size_t{64} << 20;
// The most canali.txt may hold: a list of channels is a few kilobytes, and
// 1 MiB keeps the channel boxes quick to fill.
inline constexpr std::size_t kChannelListCapacity = std::size_t{1} << 20;

// The armed flag as it is written; any number reads back (non-zero: armed).
inline constexpr std::string_view kArmedText = "-1";
inline constexpr std::string_view kDisarmedText = "0";

// A store that is there but cannot be read (busy past the wait, not a
// database, damaged): never read as an absent one, whose defaults a later
// save would write over the user's schedule.
class StoreUnreadable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One value of a save: its name and the text to store.
struct StoredValue {
  std::string_view name;
  std::string text;
};

// The current user's registry (or what stands in for it).
class Registry {
 public:
  virtual ~Registry() = default;
  // The stored text, or `fallback` when the key or the value is absent.
  // Throws "Invalid data type for '<name>'" for a value that is not text.
  virtual std::string ReadStoredText(std::string_view key, std::string_view name, std::string_view fallback) = 0;
  // Creates the key and those above it when absent, then stores `text`.
  // Throws "Failed to create key <key>" or "Failed to set data for '<name>'".
  virtual void WriteStoredText(std::string_view key, std::string_view name, std::string_view text) = 0;
  // Stores `values` under `key` in their order as WriteStoredText would one
  // by one, with its messages, stopping at the first value refused and
  // leaving those before it stored. A store that can write them all in one
  // go overrides this: a save then costs one write instead of 61.
  virtual void WriteStoredTexts(std::string_view key, const std::vector<StoredValue>& values) {
    for (const StoredValue& value : values) WriteStoredText(key, value.name, value.text);
  }
  // The reads between BeginRead() and EndRead() see the store as it stood at
  // the first of them, so that a load never mixes two saves, and a busy store
  // is waited for once, at that first read. A store that cannot hold its
  // reads still (the Windows registry) reads value by value. EndRead() never
  // throws.
  virtual void BeginRead() {}
  virtual void EndRead() noexcept {}
  // Work that writes put off so that they stay quick (a store with a log
  // moves the log into its main file here), done when the caller has a
  // moment to spare. Never throws: what it cannot do now waits for the next
  // call. A store with nothing put off does nothing.
  virtual void Checkpoint() {}
  // Whether the value is stored (of any type). The reads of a text cannot
  // tell an absent value from one that holds its fallback, but no stored
  // text equals two fallbacks at once; a value that exists but is no text
  // counts as stored. Throws StoreUnreadable as the reads do.
  virtual bool HoldsValue(std::string_view key, std::string_view name);
  // Where the store is, for the user (a file's full name, a registry key);
  // empty where there is nothing to say.
  virtual std::string Location() const { return std::string(); }
};

// Whole-file reads and writes in the working directory.
class TextFiles {
 public:
  virtual ~TextFiles() = default;
  virtual bool Exists(const std::string& name) = 0;
  // The file's bytes; of a file longer than `maxBytes`, only its first
  // maxBytes + 1 (the caller sees by the size that it is too long), so that
  // no file can make the reader take all memory. Only regular files are
  // read, and an open never waits (a FIFO would wait for a writer).
  // Throws "Cannot open file <name>", or for a file that is no regular file
  // "Cannot open file <name>: not a regular file".
  virtual std::string ReadAll(const std::string& name, std::size_t maxBytes = kReadAllBytes) = 0;
  // Creates the file or replaces it whole: a failed write leaves the old
  // file as it was. Throws "Cannot create file <name>".
  virtual void WriteAll(const std::string& name, std::string_view bytes) = 0;
};

struct StoredRow {
  std::string_view valueName;  // also the name of the control that shows it
  int slot;
  Field field;
  std::string_view fallback;  // read when the value is absent
};

// The 61 rows in the order in which they are saved and loaded, built from the
// slot table: names, run-file texts, starts, stops, channels, armed flags.
const std::array<StoredRow, 61>& StoredRows();

// The window's values, as the store reads and sets them.
class ScheduleFields {
 public:
  virtual ~ScheduleFields() = default;
  virtual std::string Text(int slot, Field field) = 0;  // Name, File, Channel
  virtual void SetText(int slot, Field field, const std::string& text) = 0;
  virtual TimeOfDay Time(int slot, Field field) = 0;  // Start, Stop
  virtual void SetTime(int slot, Field field, TimeOfDay time) = 0;
  virtual bool Armed(int slot) = 0;
  // Sets the armed flag and the check box; a box that changes state runs the
  // armed-flag rule.
  virtual void SetArmedAndCheckBox(int slot, bool armed) = 0;
  // The notes as memo.txt holds them: its bytes, lines joined by CR LF.
  virtual std::string Notes() = 0;
  virtual void SetNotes(const std::string& notes) = 0;
  // Whether the notes are as the last load or save left them: memo.txt then
  // holds them already, and a save leaves the file exactly as it is (bytes a
  // notes box cannot show, its own line breaks, another program's changes).
  virtual bool NotesUnchanged() { return false; }
};

// The text that a save stores for `row`: the window's value, a time written
// in `format`, an armed flag as kArmedText or kDisarmedText.
std::string StoredText(ScheduleFields& fields, const StoredRow& row, const TimeFormat& format);

// Writes memo.txt (unless the notes are unchanged and the file is there),
// then the 61 values in table order; stops at the first failure, leaving what
// was written before it.
void SaveSchedule(ScheduleFields& fields, Registry& registry, TextFiles& files, const TimeFormat& format);
// Reads memo.txt when it exists, then the 61 values in table order, giving each
// to `fields` before reading the next; stops at the first failure.
void LoadSchedule(ScheduleFields& fields, Registry& registry, TextFiles& files, const TimeFormat& format);

// Whether the store holds any of the 61 values. One that holds none has never
// been saved: a first start, or a store that the user deleted.
bool StoreHoldsSchedule(Registry& registry);

// A new schedule in place of a load, for a store that holds none of the
// values: reads memo.txt when it exists (as LoadSchedule does), then gives
// every field of `fields`, in table order, the value of a new schedule (the
// names "auto", times 00:00:00, slot 1's channel "SKYCinema 1", the run
// files "click.aut", "runpva", "rasdialdisco.bat", every slot disarmed).
// What LoadSchedule would give from an empty store is the values' own names,
// which no user typed.
void LoadNewSchedule(ScheduleFields& fields, TextFiles& files);

// canali.txt as a list of UTF-8 entries, the file read in its own encoding
// (text_encoding.h); throws "Cannot open file canali.txt".
std::vector<std::string> ReadChannelList(TextFiles& files);
// canali.txt's entries as the file's bytes, not decoded; the same
// "Cannot open file canali.txt".
std::vector<std::string> ReadChannelListBytes(TextFiles& files);

}  // namespace planora
