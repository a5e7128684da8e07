#include "model_fields.h"

#include <stdexcept>
#include <utility>

namespace planora {

namespace {

[[noreturn]] void NoSuchField(int slot) {
  throw std::out_of_range("slot " + std::to_string(slot) + " has no such field");
}

}  // namespace

ModelFields::ModelFields(Schedule& schedule, ArmedChanged onArmedChanged)
    : schedule_(schedule), onArmedChanged_(std::move(onArmedChanged)) {}

std::string& ModelFields::TextOf(int slot, Field field) {
  if (field == Field::Name) return schedule_.Recording(slot).name;
  if (field == Field::Channel) return schedule_.Recording(slot).channel;
  if (field == Field::File && Slot(slot).kind == SlotKind::RunFile) return schedule_.Action(slot).file;
  NoSuchField(slot);
}

TimeOfDay& ModelFields::TimeOf(int slot, Field field) {
  if (field == Field::Start)
    return IsRecordingSlot(slot) ? schedule_.Recording(slot).start : schedule_.Action(slot).time;
  if (field == Field::Stop) return schedule_.Recording(slot).stop;
  NoSuchField(slot);
}

std::string ModelFields::Text(int slot, Field field) { return TextOf(slot, field); }
void ModelFields::SetText(int slot, Field field, const std::string& text) { TextOf(slot, field) = text; }
TimeOfDay ModelFields::Time(int slot, Field field) { return TimeOf(slot, field); }
void ModelFields::SetTime(int slot, Field field, TimeOfDay time) { TimeOf(slot, field) = time; }
bool ModelFields::Armed(int slot) { return schedule_.Armed(slot); }

void ModelFields::SetArmedAndCheckBox(int slot, bool armed) {
  if (schedule_.Armed(slot) == armed) return;
  schedule_.SetArmed(slot, armed);
  if (onArmedChanged_) onArmedChanged_(slot, armed);
}

std::string ModelFields::Notes() { return notes_; }
void ModelFields::SetNotes(const std::string& notes) { notes_ = notes; }

}  // namespace planora
