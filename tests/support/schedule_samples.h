#pragma once
// Schedules that the store tests save and load on every platform, the values
// that a fresh window stores, and a save of a schedule with its notes.

#include <sstream>
#include <string>

#include "model_fields.h"
#include "schedule.h"
#include "store.h"
#include "time_format.h"

namespace planora::test {

// Every field of a schedule, one per line, so that two schedules compare
// with a readable difference.
inline std::string Describe(const Schedule& s, const TimeFormat& format = {}) {
  std::ostringstream out;
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    out << slot << (s.Armed(slot) ? " armed" : " off");
    if (IsRecordingSlot(slot)) {
      const RecordingSlot& r = s.Recording(slot);
      out << " [" << r.name << "] " << TimeText(format, r.start) << '-' << TimeText(format, r.stop) << " [" << r.channel
          << "]\n";
    } else {
      out << ' ' << TimeText(format, s.Action(slot).time) << " [" << s.Action(slot).file << "]\n";
    }
  }
  return out.str();
}

// What a fresh window stores for `row`: its design value, written out here
// rather than taken from the program.
inline std::string DesignStoredText(const StoredRow& row) {
  switch (row.field) {
    case Field::Name:
      return "auto";
    case Field::File:
    case Field::Channel:
      return std::string(Slot(row.slot).initialText);
    case Field::Start:
    case Field::Stop:
      return "00:00:00";
    case Field::Armed:
      return "0";
  }
  return {};
}

// A schedule unlike the initial one in every field.
inline Schedule Filled() {
  Schedule s;
  const std::string names[] = {
      "",  "a\\b\\",        "\"quoted\" 'single'", "  blanks  ", "auto", "Auto", "\xe8 perch\xe9",
      "x", "C:\\rec\\film", "%SystemRoot% $HOME"};
  int i = 0;
  for (int slot : kRecordingSlots) {
    RecordingSlot& r = s.Recording(slot);
    r.name = names[i];
    r.start = TimeOfDay::FromHms((i * 5 + 1) % 24, i * 7 % 60, i * 13 % 60);
    r.stop = TimeOfDay::FromHms(23, 59, 59 - i);
    r.channel = i == 0 ? "Canale \\ non in lista " : "RAI" + std::to_string(i);
    r.armed = i % 3 != 1;
    ++i;
  }
  s.Action(7).time = TimeOfDay::FromHms(0, 0, 1);
  s.Action(8).time = TimeOfDay::FromHms(12, 0, 0);
  s.Action(9).time = TimeOfDay::FromHms(21, 30, 0);
  s.Action(10).time = TimeOfDay::FromHms(23, 59, 59);
  s.Action(8).file = "spegni 10 s";
  s.Action(9).file = "";
  s.Action(10).file = "..\\dir with blanks\\\"x\".bat";
  s.SetArmed(7, true);
  s.SetArmed(10, true);
  return s;
}

// Saves `schedule` and `notes` as a window holding them saves; `schedule`
// itself stays as it is.
inline void SaveWithNotes(const Schedule& schedule, const std::string& notes, Registry& registry, TextFiles& files,
                          const TimeFormat& format) {
  Schedule copy = schedule;
  ModelFields fields(copy);
  fields.SetNotes(notes);
  SaveSchedule(fields, registry, files, format);
}

}  // namespace planora::test
