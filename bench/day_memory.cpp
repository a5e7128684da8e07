// Resident memory over a day of ticks: the real window (on Qt's offscreen
// platform, its clock display set every second), its engine, a real registry
// file, real side files and a real history file, driven by a clock that this
// bench moves one second a tick through 86,400 seconds, with a recording
// started and stopped every minute (the launcher only counts). The window's
// events run after every tick, as between the firings of the real timer.
//
// usage: day_memory [SECONDS]   (86400 by default: 24 hours)
#include <stdlib.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include "qt_tick_timer.h"

#include "civil_date.h"
#include "history_file.h"
#include "model_fields.h"
#include "qt_scheduler_window.h"
#include "qt_tick_timer.h"
#include "registry_sqlite.h"
#include "scheduler_window.h"
#include "text_files.h"
#include "tick_pacer.h"

namespace fs = std::filesystem;
using namespace planora;

namespace {

// A clock that stands where the bench puts it.
class SteppedClock : public Clock {
 public:
  void Set(const DateTime& when) { now_ = when; }
  TimeOfDay Now() override { return now_.time; }
  DateTime NowDateTime() override { return now_; }
  ClockReading Read() override {
    const long long ms = LocalMilliseconds(now_);
    return {now_, 0, ms, ms};
  }

 private:
  DateTime now_{{2026, 12, 14}, TimeOfDay{}};
};

long ResidentKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const long long seconds = argc > 1 ? std::atoll(argv[1]) : 86'400;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);

  char pattern[] = "/tmp/planora-day-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path root = pattern;
  fs::create_directories(root / "work");
  std::ofstream(root / "work" / "canali.txt") << "RAI1\r\nRAI2\r\n";
  fs::current_path(root / "work");

  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  SteppedClock clock;
  DiskTextFiles files;
  HistoryFile history(root / "history.txt");
  long launches = 0;
  WindowServices services{
      .clock = clock,
      .files = files,
      .makeRegistry = [&] { return std::make_unique<SqliteRegistry>((root / "registry.sqlite3").string()); },
      .launch =
          [&](const std::string&, const std::string&) {
            ++launches;
            return LaunchResult{true, {}};
          },
      .format = TimeFormat{}};
  services.history = &history;
  {
    // A stored schedule, so that start-up loads it whole (a first run would
    // stop at the first time with an error box, which waits for a click).
    Schedule stored;
    ModelFields fields(stored);
    fields.SetNotes("");
    SqliteRegistry registry((root / "registry.sqlite3").string());
    SaveSchedule(fields, registry, files, TimeFormat{});
  }
  const DateTime midnight{{2026, 12, 14}, TimeOfDay{}};
  clock.Set(midnight);
  ui::QtSchedulerWindow form(services);
  form.tickTimer().Stop();  // the bench is the timer
  form.show();
  QApplication::processEvents();  // start-up
  SchedulerWindow& window = form.logic();
  window.TextEdited(11, Field::Name, "film");
  window.TextEdited(11, Field::Channel, "RAI1");
  window.CheckBoxToggled(11, true);
  QApplication::processEvents();

  TickPacer pacer;
  const long start = ResidentKib();
  std::printf("resident at start: %ld KiB\n", start);
  for (long long second = 0; second < seconds; ++second) {
    const long long local = LocalSeconds(midnight) + second;
    const DateTime now = FromLocalSeconds(local);
    if (now.time.ms % 60'000 == 31'000) {
      // Past this minute's stop: the next recording starts on the next whole
      // minute and stops 30 s later.
      const int minute = static_cast<int>(now.time.ms / 60'000 + 1) % 1440;
      window.TimeEdited(11, Field::Start, TimeOfDay::FromHms(minute / 60, minute % 60, 0));
      window.TimeEdited(11, Field::Stop, TimeOfDay::FromHms(minute / 60, minute % 60, 30));
    }
    clock.Set(DateTime{now.date, TimeOfDay{now.time.ms + 3}});
    window.ServeTick(pacer.Plan(clock.Read()));
    QApplication::processEvents();
    if ((second + 1) % 21'600 == 0) {
      std::printf("resident after %lld h: %ld KiB (%ld launches so far)\n", (second + 1) / 3600, ResidentKib(),
                  launches);
      std::fflush(stdout);
    }
  }
  const long end = ResidentKib();
  std::printf("resident at the end, after %lld ticks and %ld launches: %ld KiB (%+ld KiB)\n", seconds, launches, end,
              end - start);
  fs::current_path("/");
  fs::remove_all(root);
  return 0;
}
