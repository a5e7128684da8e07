// Firing delay: the scheduler's real timer, engine, store and launcher, with a
// recording start due in every second. After each tick the start time of slot
// 11 moves to the next second, as a user could edit it, so every second of the
// run should launch the viewer exactly once. The fake viewer writes down when
// it started; the delay is that moment's distance from the second boundary.
//
// usage: firing_delay FAKE_VIEWER [SECONDS]
#include <QCoreApplication>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "launcher.h"
#include "qt_tick_timer.h"
#include "registry_sqlite.h"
#include "scheduler_window.h"
#include "system_clock.h"
#include "text_files.h"

namespace fs = std::filesystem;
using namespace planora;

namespace {

class NullView : public WindowView {
 public:
  void SetClockDisplay(TimeOfDay) override {}
  void SetCheckBox(int, bool) override {}
  void SetText(int, Field, const std::string&) override {}
  void SetTime(int, Field, TimeOfDay) override {}
  void SetChannelList(int, const std::vector<std::string>&) override {}
  std::string Notes() override { return "notes"; }
  void SetNotes(const std::string&) override {}
  bool NotesModified() override { return false; }
  void ApplyTimeline(const TimelineLayout&) override {}
  void Minimize() override {}
  void RequestClose() override {}
  void ShowError(const std::string& text) override { std::fprintf(stderr, "error: %s\n", text.c_str()); }
  void AskForAttention() override {}
};

// Milliseconds into the current second of the wall clock, to the microsecond.
double MsIntoSecond() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_nsec / 1000) / 1000.0;
}

TimeOfDay NextSecond(TimeOfDay t) { return TimeOfDay{(t.WholeSecond().ms + 1000) % 86'400'000}; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FAKE_VIEWER [SECONDS]\n", argv[0]);
    return 2;
  }
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 60;

  char pattern[] = "/tmp/planora-firing-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path root = pattern;
  fs::create_directories(root / "work");
  std::ofstream(root / "work" / "canali.txt") << "RAI1\r\n";
  fs::copy_file(argv[1], root / "Vidmora.exe");
  const fs::path log = root / "launches.log";
  setenv("PLANORA_FAKE_LOG", log.c_str(), 1);
  fs::current_path(root / "work");

  int qtArgc = 1;
  QCoreApplication app(qtArgc, argv);
  SystemClock clock;
  DiskTextFiles files;
  std::vector<double> tickStartMs;     // when each tick began
  std::vector<double> launchCallMs;    // when the scheduler asked for each launch
  std::vector<double> launchReturnMs;  // when the launcher had started it
  NullView view;
  WindowServices services{
      .clock = clock,
      .files = files,
      .makeRegistry = [&] { return std::make_unique<SqliteRegistry>((root / "registry.sqlite3").string()); },
      .launch =
          [&](const std::string& file, const std::string& parameters) {
            launchCallMs.push_back(MsIntoSecond());
            LaunchResult result = Launch(file, parameters);
            launchReturnMs.push_back(MsIntoSecond());
            return result;
          },
      .format = TimeFormat{}};
  SchedulerWindow window(view, services);
  window.StartUp();  // a first run: the load stops at the first time, and that is fine here
  window.TextEdited(11, Field::Name, "auto");
  window.TextEdited(11, Field::Channel, "RAI1");
  window.TimeEdited(11, Field::Stop, TimeOfDay::FromHms(12, 34, 56));
  window.TimeEdited(11, Field::Start, NextSecond(NextSecond(clock.Now())));
  window.CheckBoxToggled(11, true);

  ui::QtTickTimer timer(clock, [&](const TickPlan& plan) {
    tickStartMs.push_back(MsIntoSecond());
    window.ServeTick(plan);
    window.TimeEdited(11, Field::Start, NextSecond(clock.Now()));
  });
  QTimer::singleShot((seconds + 2) * 1000, &app, &QCoreApplication::quit);
  app.exec();
  // The last viewer may still be starting: let it write its line before the
  // log is read and the folder goes.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  // Launches by the second they fell in.
  std::map<long long, std::vector<long long>> bySecond;
  std::ifstream in(log);
  long long ns = 0, pid = 0;
  std::string rest;
  while (in >> ns >> pid && std::getline(in, rest)) bySecond[ns / 1'000'000'000LL].push_back(ns % 1'000'000'000LL);
  fs::current_path("/");
  fs::remove_all(root);
  if (bySecond.empty()) {
    std::puts("no launches");
    return 1;
  }

  // Judge only whole seconds inside the run: the first and last may be cut.
  const long long first = bySecond.begin()->first + 1;
  const long long last = bySecond.rbegin()->first - 1;
  std::vector<double> delaysMs;
  int missed = 0, doubled = 0;
  for (long long s = first; s <= last; ++s) {
    const auto found = bySecond.find(s);
    if (found == bySecond.end()) {
      ++missed;
      continue;
    }
    if (found->second.size() > 1) ++doubled;
    for (long long d : found->second) delaysMs.push_back(static_cast<double>(d) / 1e6);
  }
  std::sort(delaysMs.begin(), delaysMs.end());
  const auto at = [&](double q) {
    return delaysMs[static_cast<std::size_t>(q * static_cast<double>(delaysMs.size() - 1))];
  };
  std::printf("seconds judged: %lld, launches: %zu, missed: %d, doubled: %d\n", last - first + 1, delaysMs.size(),
              missed, doubled);
  std::printf(
      "delay from the second boundary to the viewer's start: median %.2f ms, p90 %.2f ms, p99 %.2f ms, max %.2f ms\n",
      at(0.5), at(0.9), at(0.99), delaysMs.back());
  const std::pair<const char*, std::vector<double>*> moments[] = {{"to the tick", &tickStartMs},
                                                                  {"to the launch call", &launchCallMs},
                                                                  {"to the launcher's return", &launchReturnMs}};
  const char* separator = "of which ";
  for (const auto& [label, series] : moments) {
    std::sort(series->begin(), series->end());
    std::printf("%s%s: median %.2f ms, max %.2f ms", separator, label, (*series)[series->size() / 2], series->back());
    separator = "; ";
  }
  std::printf("\n");
  return 0;
}
