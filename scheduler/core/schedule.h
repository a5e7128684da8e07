#pragma once
// The fourteen slots of the schedule: their kinds, their controls and stored
// names, their initial values, and the model that the window keeps in step
// with its controls.

#include <array>
#include <string>
#include <string_view>

#include "time_of_day.h"

namespace planora {

constexpr int kSlotCount = 14;

enum class SlotKind { Recording, Shutdown, RunFile };

// One row of the slot table. Names of controls the slot lacks are empty.
struct SlotInfo {
  int number;
  SlotKind kind;
  bool oneShot;                    // disarmed by the engine once it has fired
  std::string_view checkBox;       // CheckBox<n>
  std::string_view name;           // nomempg<n>
  std::string_view start;          // tempstart<n>: start, or the action's time
  std::string_view stop;           // tempstop<n>
  std::string_view channelOrFile;  // Csceltacanale<n>, or Edit1..Edit3
  std::string_view armedValue;     // attivazione<n>
  std::string_view timeline;       // f<n> or a<n>
  std::string_view initialText;    // initial channel or run-file text
};

// Slot table, by slot number (index 0 is slot 1).
extern const std::array<SlotInfo, kSlotCount> kSlotTable;

// The order in which the engine visits the slots.
constexpr std::array<int, kSlotCount> kTickOrder = {1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 7, 8, 9, 10};
// Recording slots in the order of the timeline's bars and the stored rows.
constexpr std::array<int, 10> kRecordingSlots = {1, 2, 3, 4, 5, 6, 11, 12, 13, 14};
constexpr std::array<int, 4> kActionSlots = {7, 8, 9, 10};

constexpr bool IsSlotNumber(int slot) { return slot >= 1 && slot <= kSlotCount; }
constexpr bool IsRecordingSlot(int slot) { return (slot >= 1 && slot <= 6) || (slot >= 11 && slot <= 14); }
constexpr bool IsActionSlot(int slot) { return slot >= 7 && slot <= 10; }

// Throws std::out_of_range for a number that names no slot.
const SlotInfo& Slot(int slot);

// The run-file choices offered in Edit1..Edit3.
extern const std::array<std::string_view, 8> kRunFileChoices;
// The channel list built into Csceltacanale1 before canali.txt replaces it.
extern const std::array<std::string_view, 28> kBuiltInChannels;

// One value of a slot: what a stored value holds and what a control shows.
enum class Field { Name, File, Start, Stop, Channel, Armed };

struct RecordingSlot {
  bool armed = false;
  std::string name = "auto";
  TimeOfDay start;
  TimeOfDay stop;
  std::string channel;
};

struct ActionSlot {
  bool armed = false;
  TimeOfDay time;
  std::string file;  // run-file slots only
};

// The schedule, reachable by slot number; starts at the initial values.
class Schedule {
 public:
  Schedule();

  RecordingSlot& Recording(int slot);
  const RecordingSlot& Recording(int slot) const;
  ActionSlot& Action(int slot);
  const ActionSlot& Action(int slot) const;

  bool Armed(int slot) const;
  void SetArmed(int slot, bool armed);
  // The start time of a recording slot, the time of an action slot.
  TimeOfDay StartOrTime(int slot) const;

 private:
  std::array<RecordingSlot, 10> recordings_;
  std::array<ActionSlot, 4> actions_;
};

}  // namespace planora
