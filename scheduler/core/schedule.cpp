#include "schedule.h"

#include <stdexcept>
#include <string>

namespace planora {

namespace {

constexpr SlotInfo Recording(int n, bool oneShot, std::string_view box, std::string_view name, std::string_view start,
                             std::string_view stop, std::string_view channel, std::string_view armed,
                             std::string_view bar, std::string_view initialChannel) {
  return {n, SlotKind::Recording, oneShot, box, name, start, stop, channel, armed, bar, initialChannel};
}

constexpr SlotInfo Action(int n, SlotKind kind, bool oneShot, std::string_view box, std::string_view time,
                          std::string_view file, std::string_view armed, std::string_view marker,
                          std::string_view initialFile) {
  return {n, kind, oneShot, box, {}, time, {}, file, armed, marker, initialFile};
}

}  // namespace

// clang-format off
const std::array<SlotInfo, kSlotCount> kSlotTable = {{
  Recording(1,  true,  "CheckBox1",  "nomempg1",  "tempstart1",  "tempstop1",  "Csceltacanale1",  "attivazione1",  "f1",  "SKYCinema 1"),
  Recording(2,  true,  "CheckBox2",  "nomempg2",  "tempstart2",  "tempstop2",  "Csceltacanale2",  "attivazione2",  "f2",  ""),
  Recording(3,  true,  "CheckBox3",  "nomempg3",  "tempstart3",  "tempstop3",  "Csceltacanale3",  "attivazione3",  "f3",  ""),
  Recording(4,  true,  "CheckBox4",  "nomempg4",  "tempstart4",  "tempstop4",  "Csceltacanale4",  "attivazione4",  "f4",  ""),
  Recording(5,  true,  "CheckBox5",  "nomempg5",  "tempstart5",  "tempstop5",  "Csceltacanale5",  "attivazione5",  "f5",  ""),
  Recording(6,  true,  "CheckBox6",  "nomempg6",  "tempstart6",  "tempstop6",  "Csceltacanale6",  "attivazione6",  "f6",  ""),
  Action(7,  SlotKind::Shutdown, false, "CheckBox7",  "tempstart7",  "",      "attivazione7",  "a7",  ""),
  Action(8,  SlotKind::RunFile,  false, "CheckBox8",  "tempstart8",  "Edit1", "attivazione8",  "a8",  "click.aut"),
  Action(9,  SlotKind::RunFile,  true,  "CheckBox9",  "tempstart9",  "Edit2", "attivazione9",  "a9",  "runpva"),
  Action(10, SlotKind::RunFile,  true,  "CheckBox10", "tempstart10", "Edit3", "attivazione10", "a10", "rasdialdisco.bat"),
  Recording(11, false, "CheckBox11", "nomempg11", "tempstart11", "tempstop11", "Csceltacanale11", "attivazione11", "f11", ""),
  Recording(12, false, "CheckBox12", "nomempg12", "tempstart12", "tempstop12", "Csceltacanale12", "attivazione12", "f12", ""),
  Recording(13, false, "CheckBox13", "nomempg13", "tempstart13", "tempstop13", "Csceltacanale13", "attivazione13", "f13", ""),
  Recording(14, false, "CheckBox14", "nomempg14", "tempstart14", "tempstop14", "Csceltacanale14", "attivazione14", "f14", ""),
}};

const std::array<std::string_view, 8> kRunFileChoices = {
  "spegni 10 s", "disconnetti_internet.bat", "vidmoraclose.exe", "batch_1.bat",
  "batch_2.bat", "batch_3.bat", "batch_4.bat", "batch_5.bat",
};

const std::array<std::string_view, 28> kBuiltInChannels = {
  "SKYCinema 1", "SKYCinema 2", "SKYCinema 3", "SKY Autore", "SKY 16:9", "SKY Max", "Universal",
  "Prima Fila 1", "Prima Fila 10", "Fox", "RAI1", "RAI2", "RAI3", "R4 DTT", "C5 DTT", "I1 DTT",
  "La7", "RaiNettunoSat1", "RaiNettunoSat2", "Fox", "Discovery", "Discovery Civil.",
  "Discovery Sci", "Discovery Travel", "Italia Teen TV", "Rai Edu1", "RaiEdu2", "",
};
// clang-format on

const SlotInfo& Slot(int slot) {
  if (!IsSlotNumber(slot)) throw std::out_of_range("no slot " + std::to_string(slot));
  return kSlotTable[static_cast<std::size_t>(slot - 1)];
}

namespace {

// Index of a recording slot among the ten: 1-6 -> 0-5, 11-14 -> 6-9.
std::size_t RecordingIndex(int slot) {
  if (!IsRecordingSlot(slot)) throw std::out_of_range("no recording slot " + std::to_string(slot));
  return static_cast<std::size_t>(slot <= 6 ? slot - 1 : slot - 5);
}

std::size_t ActionIndex(int slot) {
  if (!IsActionSlot(slot)) throw std::out_of_range("no action slot " + std::to_string(slot));
  return static_cast<std::size_t>(slot - 7);
}

}  // namespace

Schedule::Schedule() {
  for (int slot : kRecordingSlots) Recording(slot).channel = std::string(Slot(slot).initialText);
  for (int slot : kActionSlots) Action(slot).file = std::string(Slot(slot).initialText);
}

RecordingSlot& Schedule::Recording(int slot) { return recordings_[RecordingIndex(slot)]; }
const RecordingSlot& Schedule::Recording(int slot) const { return recordings_[RecordingIndex(slot)]; }
ActionSlot& Schedule::Action(int slot) { return actions_[ActionIndex(slot)]; }
const ActionSlot& Schedule::Action(int slot) const { return actions_[ActionIndex(slot)]; }

bool Schedule::Armed(int slot) const { return IsRecordingSlot(slot) ? Recording(slot).armed : Action(slot).armed; }

void Schedule::SetArmed(int slot, bool armed) {
  if (IsRecordingSlot(slot)) {
    Recording(slot).armed = armed;
  } else {
    Action(slot).armed = armed;
  }
}

TimeOfDay Schedule::StartOrTime(int slot) const {
  return IsRecordingSlot(slot) ? Recording(slot).start : Action(slot).time;
}

}  // namespace planora
