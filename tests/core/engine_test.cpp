#include "engine.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "failure.h"
#include "fake_clock.h"
#include "times.h"

namespace planora {
namespace {

using test::At;
using test::FailureOf;
using test::FakeClock;
using Effects = std::vector<std::string>;

const std::string kStart = "Launch ../Vidmora.exe ";
const std::string kStop = "Launch ../Vidmora.exe /StopRecord /Exit";

// Writes each effect down and, like the window, carries out a disarm on the schedule.
class RecordingSink : public EffectSink {
 public:
  explicit RecordingSink(Schedule& schedule) : schedule_(schedule) {}
  void Launch(const std::string& file, const std::string& parameters) override {
    effects.push_back("Launch " + file + " " + parameters);
  }
  void Save() override {
    if (saveError) throw std::runtime_error(*saveError);
    effects.push_back("Save");
  }
  void Disarm(int slot) override {
    schedule_.SetArmed(slot, false);
    effects.push_back("Disarm " + std::to_string(slot));
  }
  void NotSaved(const std::string& message) override { effects.push_back("NotSaved " + message); }

  Effects effects;
  std::optional<std::string> saveError;

 private:
  Schedule& schedule_;
};

class EngineTest : public ::testing::Test {
 protected:
  void ArmRecording(int slot, TimeOfDay start, TimeOfDay stop, const std::string& channel = "RAI1",
                    const std::string& name = "auto") {
    RecordingSlot& r = schedule.Recording(slot);
    r = {true, name, start, stop, channel};
  }
  void ArmAction(int slot, TimeOfDay time) {
    schedule.Action(slot).armed = true;
    schedule.Action(slot).time = time;
  }
  Effects TickAt(TimeOfDay now) {
    clock.Set(now);
    sink.effects.clear();
    Tick(schedule, clock, format, sink);
    return sink.effects;
  }

  Schedule schedule;
  FakeClock clock;
  TimeFormat format;  // 24-hour, ":", day/month/year with "/"
  RecordingSink sink{schedule};
};

TEST_F(EngineTest, RecordsAFilmFromStartToStop) {
  ArmRecording(3, At(21, 30, 0), At(23, 0, 0), "RAI1", "film");

  EXPECT_EQ(TickAt(At(21, 29, 59, 999)), Effects{});
  EXPECT_EQ(TickAt(At(21, 30, 0, 250)),
            (Effects{"Save", kStart + "/Minimize /CH:\"RAI1\" /StartRecord:\"film__12-08-2004 21:30:00.mpg\""}));
  EXPECT_TRUE(schedule.Armed(3));
  EXPECT_EQ(TickAt(At(23, 0, 0, 10)), (Effects{kStop, "Disarm 3", "Save"}));
  EXPECT_FALSE(schedule.Armed(3));
  EXPECT_EQ(TickAt(At(23, 0, 0, 900)), Effects{});
}

TEST_F(EngineTest, OnlyTheExactNameAutoLeavesTheFileNameOut) {
  const struct {
    std::string name;
    std::string parameters;
  } cases[] = {
      {"auto", "/Minimize /CH:\"RAI1\" /StartRecord"},
      {"Auto", "/Minimize /CH:\"RAI1\" /StartRecord:\"Auto__12-08-2004 21:30:00.mpg\""},
      {" auto", "/Minimize /CH:\"RAI1\" /StartRecord:\" auto__12-08-2004 21:30:00.mpg\""},
      {"", "/Minimize /CH:\"RAI1\" /StartRecord:\"__12-08-2004 21:30:00.mpg\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ArmRecording(4, At(21, 30, 0), At(23, 0, 0), "RAI1", c.name);
    EXPECT_EQ(TickAt(At(21, 30, 0)), (Effects{"Save", kStart + c.parameters}));
  }
}

TEST_F(EngineTest, ChannelAndNameGoInUntouched) {
  ArmRecording(1, At(8, 0, 0), At(9, 0, 0), "", "a \"b\" \\c");
  EXPECT_EQ(TickAt(At(8, 0, 0)),
            (Effects{"Save", kStart + "/Minimize /CH:\"\" /StartRecord:\"a \"b\" \\c__12-08-2004 08:00:00.mpg\""}));
}

TEST_F(EngineTest, StartEqualToStopStartsThenStops) {
  ArmRecording(2, At(6, 0, 0), At(6, 0, 0));
  ArmRecording(12, At(6, 0, 0), At(6, 0, 0));
  EXPECT_EQ(TickAt(At(6, 0, 0)), (Effects{"Save", kStart + "/Minimize /CH:\"RAI1\" /StartRecord", kStop, "Disarm 2",
                                          "Save", "Save", kStart + "/Minimize /CH:\"RAI1\" /StartRecord", kStop}));
  EXPECT_FALSE(schedule.Armed(2));
  EXPECT_TRUE(schedule.Armed(12));
}

TEST_F(EngineTest, SlotsDueTogetherFollowTheTickOrder) {
  ArmRecording(2, At(20, 0, 0), At(21, 30, 0), "RAI2");
  ArmRecording(3, At(21, 30, 0), At(23, 0, 0), "RAI3");
  EXPECT_EQ(TickAt(At(21, 30, 0)),
            (Effects{kStop, "Disarm 2", "Save", "Save", kStart + "/Minimize /CH:\"RAI3\" /StartRecord"}));

  ArmRecording(6, At(1, 0, 0), At(2, 0, 0), "C6");
  ArmRecording(11, At(1, 0, 0), At(2, 0, 0), "C11");
  ArmAction(7, At(1, 0, 0));
  EXPECT_EQ(TickAt(At(1, 0, 0)), (Effects{"Save", kStart + "/Minimize /CH:\"C6\" /StartRecord", "Save",
                                          kStart + "/Minimize /CH:\"C11\" /StartRecord", "Launch spegni 20 s"}));
}

TEST_F(EngineTest, ReadsTheClockAfreshForEveryComparison) {
  ArmRecording(1, At(10, 0, 0), At(12, 0, 0), "A");
  ArmRecording(2, At(10, 0, 1), At(12, 0, 0), "B");
  ArmRecording(3, At(10, 0, 0), At(12, 0, 0), "C");
  // Slot 1's start and stop checks see 10:00:00; from slot 2 on it is 10:00:01.
  clock.Set(At(10, 0, 0, 999));
  clock.StepAfter(2, At(10, 0, 1, 0));
  Tick(schedule, clock, format, sink);
  EXPECT_EQ(sink.effects, (Effects{"Save", kStart + "/Minimize /CH:\"A\" /StartRecord", "Save",
                                   kStart + "/Minimize /CH:\"B\" /StartRecord"}));
}

TEST_F(EngineTest, ASecondTickInTheSameSecondFiresAgainButNotADisarmedSlot) {
  ArmRecording(3, At(19, 0, 0), At(22, 0, 0), "RAI3");
  ArmRecording(12, At(22, 0, 0), At(23, 0, 0), "RAI2");
  const Effects first = TickAt(At(22, 0, 0, 100));
  EXPECT_EQ(first, (Effects{kStop, "Disarm 3", "Save", "Save", kStart + "/Minimize /CH:\"RAI2\" /StartRecord"}));
  EXPECT_EQ(TickAt(At(22, 0, 0, 900)), (Effects{"Save", kStart + "/Minimize /CH:\"RAI2\" /StartRecord"}));
}

TEST_F(EngineTest, OneShotSlotsDisarmAndDailySlotsStayArmed) {
  const struct {
    int slot;
    Effects effects;
  } cases[] = {
      {1, {kStop, "Disarm 1", "Save"}},
      {6, {kStop, "Disarm 6", "Save"}},
      {11, {kStop}},
      {14, {kStop}},
      {7, {"Launch spegni 20 s"}},
      {8, {"Launch spegni 10 s "}},
      {9, {"Launch spegni 10 s ", "Disarm 9", "Save"}},
      {10, {"Launch spegni 10 s ", "Disarm 10", "Save"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    schedule = Schedule();
    if (IsRecordingSlot(c.slot)) {
      ArmRecording(c.slot, At(3, 0, 0), At(4, 0, 0));
    } else {
      ArmAction(c.slot, At(4, 0, 0));
      schedule.Action(c.slot).file = "spegni 10 s";  // a run-file text goes whole, as the file
    }
    EXPECT_EQ(TickAt(At(4, 0, 0)), c.effects);
    EXPECT_EQ(schedule.Armed(c.slot), !Slot(c.slot).oneShot);
  }
}

TEST_F(EngineTest, UnarmedSlotsNeverFire) {
  schedule.Recording(5).start = At(0, 0, 0);
  schedule.Action(8).time = At(0, 0, 0);
  EXPECT_EQ(TickAt(At(0, 0, 0)), Effects{});
}

TEST_F(EngineTest, ARecordingAtMidnightIsStampedWithTheDateAlone) {
  ArmRecording(5, At(0, 0, 0), At(1, 0, 0), "RAI1", "notte");
  EXPECT_EQ(TickAt(At(0, 0, 0, 40)),
            (Effects{"Save", kStart + "/Minimize /CH:\"RAI1\" /StartRecord:\"notte__12-08-2004.mpg\""}));
}

// A storage problem never costs a launch: the start goes on, and so does
// the rest of the second; the failure comes after them, and the start that
// the failed save preceded is told why.
TEST_F(EngineTest, AFailedSaveIsThrownAfterTheLaunchesOfItsSecond) {
  ArmRecording(3, At(21, 30, 0), At(23, 0, 0));
  ArmAction(7, At(21, 30, 0));
  sink.saveError = "Cannot create file memo.txt";
  clock.Set(At(21, 30, 0));
  EXPECT_EQ(FailureOf([&] { Tick(schedule, clock, format, sink); }), "Cannot create file memo.txt");
  EXPECT_EQ(sink.effects, (Effects{"NotSaved Cannot create file memo.txt",
                                   kStart + "/Minimize /CH:\"RAI1\" /StartRecord", "Launch spegni 20 s"}));
}

TEST_F(EngineTest, AFailedSaveAfterAStopLeavesTheSlotDisarmed) {
  ArmRecording(1, At(7, 0, 0), At(8, 0, 0));
  sink.saveError = "Failed to set data for 'nomempg1'";
  clock.Set(At(8, 0, 0));
  EXPECT_THROW(Tick(schedule, clock, format, sink), std::runtime_error);
  EXPECT_EQ(sink.effects, (Effects{kStop, "Disarm 1"}));
  EXPECT_FALSE(schedule.Armed(1));
}

}  // namespace
}  // namespace planora
