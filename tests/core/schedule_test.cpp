#include "schedule.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace planora {
namespace {

TEST(Schedule, StartsAtTheInitialValues) {
  const Schedule schedule;
  for (int slot = 1; slot <= kSlotCount; ++slot) EXPECT_FALSE(schedule.Armed(slot)) << slot;
  for (int slot : kRecordingSlots) {
    const RecordingSlot& r = schedule.Recording(slot);
    EXPECT_EQ(r.name, "auto");
    EXPECT_EQ(r.start, TimeOfDay{});
    EXPECT_EQ(r.stop, TimeOfDay{});
    EXPECT_EQ(r.channel, slot == 1 ? "SKYCinema 1" : "");
  }
  EXPECT_EQ(schedule.Action(8).file, "click.aut");
  EXPECT_EQ(schedule.Action(9).file, "runpva");
  EXPECT_EQ(schedule.Action(10).file, "rasdialdisco.bat");
  EXPECT_EQ(schedule.Action(7).file, "");
}

TEST(Schedule, SlotTableNamesEveryControlByItsSlot) {
  std::set<std::string_view> names;  // every control's and value's name, which no two share
  std::size_t named = 0;
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    const SlotInfo& info = Slot(slot);
    const std::string n = std::to_string(slot);
    EXPECT_EQ(info.number, slot);
    EXPECT_EQ(info.checkBox, "CheckBox" + n);
    EXPECT_EQ(info.start, "tempstart" + n);
    EXPECT_EQ(info.armedValue, "attivazione" + n);
    EXPECT_EQ(info.kind == SlotKind::Recording, IsRecordingSlot(slot));
    EXPECT_EQ(info.oneShot, slot <= 6 || slot == 9 || slot == 10);
    if (IsRecordingSlot(slot)) {
      EXPECT_EQ(info.name, "nomempg" + n);
      EXPECT_EQ(info.stop, "tempstop" + n);
      EXPECT_EQ(info.channelOrFile, "Csceltacanale" + n);
      EXPECT_EQ(info.timeline, "f" + n);
    } else {
      EXPECT_EQ(info.timeline, "a" + n);
    }
    for (std::string_view name :
         {info.checkBox, info.name, info.start, info.stop, info.channelOrFile, info.armedValue, info.timeline}) {
      if (name.empty()) continue;
      names.insert(name);
      ++named;
    }
  }
  EXPECT_EQ(names.size(), named);
  // Four in every slot, a channel or file box in all but slot 7, a name and a stop in each recording's.
  EXPECT_EQ(named, 14u * 4 + 13 + 10 * 2);
  EXPECT_EQ(Slot(7).kind, SlotKind::Shutdown);
  EXPECT_EQ(Slot(8).channelOrFile, "Edit1");
  EXPECT_EQ(Slot(10).channelOrFile, "Edit3");
  EXPECT_THROW(Slot(0), std::out_of_range);
  EXPECT_THROW(Slot(15), std::out_of_range);
}

}  // namespace
}  // namespace planora
