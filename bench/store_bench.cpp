// A save and a load of the whole schedule against a real registry file and a
// real notes file in a temporary folder on this disk.
//
// Each repetition is one save (or one load), so the median and the maximum
// are those of single operations. The folder lies under $TMPDIR (else /tmp):
// point it at the disk to be measured.
//
// Between two saves the user edits two values; the notes stay as they are.
//
// - Save: saves one after another with no checkpoint between them, so the
//   log grows to its cap and the save that reaches it checkpoints; log_kib
//   is the log's size after each save, capped 1 for a save that checkpointed
//   (its mean times 10,000 is how many did) and uncapped_ms the time of a
//   save that did not (0 for one that did): its max is the worst plain save.
// - SaveThenCheckpoint: as the window runs, a save (timed) and then the
//   checkpoint that follows it (checkpoint_ms, not in the time), log_kib
//   being the log's size between the two.
// - Load.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "model_fields.h"
#include "registry_sqlite.h"
#include "store.h"
#include "text_files.h"

namespace planora {
namespace {

// A folder of its own, the working directory while it lives.
class Workplace {
 public:
  Workplace() {
    std::string pattern = (std::filesystem::temp_directory_path() / "planora-store-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    saved_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
  }
  ~Workplace() {
    std::filesystem::current_path(saved_);
    std::filesystem::remove_all(folder_);
  }
  std::string File(const std::string& name) const { return (folder_ / name).string(); }

 private:
  std::filesystem::path folder_;
  std::filesystem::path saved_;
};

// A schedule as a user would fill it, and a few lines of notes.
Schedule Typical() {
  Schedule s;
  int i = 0;
  for (int slot : kRecordingSlots) {
    s.Recording(slot).name = i % 2 == 0 ? "auto" : "film " + std::to_string(slot);
    s.Recording(slot).channel = "RAI" + std::to_string(i % 3 + 1);
    s.Recording(slot).start = TimeOfDay::FromHms(20 + i % 4, i * 5 % 60, 0);
    s.Recording(slot).stop = TimeOfDay::FromHms(22 + i % 2, i * 7 % 60, 0);
    s.SetArmed(slot, i % 3 == 0);
    ++i;
  }
  s.SetArmed(8, true);
  return s;
}

const char* const kNotes = "registrare il film di sabato\r\nchiedere a Luca il canale\r\n\r\nspegnere alle 2";

// A typical schedule saved once, so that the file and its tables exist.
struct SavedSchedule {
  SavedSchedule() : registry(place.File("registry.sqlite3")), fields(schedule) {
    fields.SetNotes(kNotes);
    SaveSchedule(fields, registry, files, format);
  }
  Workplace place;
  SqliteRegistry registry;
  DiskTextFiles files;
  Schedule schedule = Typical();
  ModelFields fields;
  const TimeFormat format;
};

double LogKib(const SqliteRegistry& registry) {
  std::error_code error;
  const auto bytes = std::filesystem::file_size(registry.Path() + "-wal", error);
  return error ? 0.0 : static_cast<double>(bytes) / 1024.0;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One schedule for all repetitions: the log carries on from one to the next.
SavedSchedule& Shared() {
  static SavedSchedule saved;
  return saved;
}

// The user's edit between two saves: a name and a start time. (A save of
// values that did not change writes nothing to the log at all.)
void Edit(SavedSchedule& saved) {
  static int edits = 0;
  ++edits;
  saved.schedule.Recording(1).name = "film " + std::to_string(edits);
  saved.schedule.Recording(2).start = TimeOfDay::FromHms(edits / 3600 % 24, edits / 60 % 60, edits % 60);
}

void Save(benchmark::State& state) {
  SavedSchedule& saved = Shared();
  double ms = 0;
  double logBefore = 0;
  for (auto _ : state) {
    Edit(saved);
    logBefore = LogKib(saved.registry);
    const auto start = std::chrono::steady_clock::now();
    SaveSchedule(saved.fields, saved.registry, saved.files, saved.format);
    ms = MillisecondsSince(start);
    state.SetIterationTime(ms / 1000.0);
  }
  const double logAfter = LogKib(saved.registry);
  // The save that took the log to its cap emptied it: a checkpoint inside.
  const bool checkpointed = logAfter < logBefore;
  state.counters["log_kib"] = logAfter;
  state.counters["capped"] = checkpointed ? 1 : 0;
  state.counters["uncapped_ms"] = checkpointed ? 0 : ms;
}

void SaveThenCheckpoint(benchmark::State& state) {
  SavedSchedule& saved = Shared();
  double checkpointMs = 0;
  double logKib = 0;
  saved.registry.Checkpoint();  // whatever an earlier run left in the log
  for (auto _ : state) {
    Edit(saved);
    const auto start = std::chrono::steady_clock::now();
    SaveSchedule(saved.fields, saved.registry, saved.files, saved.format);
    state.SetIterationTime(MillisecondsSince(start) / 1000.0);
    logKib = LogKib(saved.registry);
    const auto checkpointStart = std::chrono::steady_clock::now();
    saved.registry.Checkpoint();
    checkpointMs = MillisecondsSince(checkpointStart);
  }
  state.counters["checkpoint_ms"] = checkpointMs;
  state.counters["log_kib"] = logKib;
}

void Load(benchmark::State& state) {
  SavedSchedule saved;
  for (auto _ : state) LoadSchedule(saved.fields, saved.registry, saved.files, saved.format);
}

double Max(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

// The value that 99 % of the repetitions stay at or below.
double P99(const std::vector<double>& values) {
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  return sorted[static_cast<std::size_t>(0.99 * static_cast<double>(sorted.size() - 1))];
}

BENCHMARK(Save)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(10'000)
    ->ComputeStatistics("p99", P99)
    ->ComputeStatistics("max", Max)
    ->ReportAggregatesOnly(true);
BENCHMARK(SaveThenCheckpoint)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(10'000)
    ->ComputeStatistics("p99", P99)
    ->ComputeStatistics("max", Max)
    ->ReportAggregatesOnly(true);
BENCHMARK(Load)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(500)
    ->ComputeStatistics("p99", P99)
    ->ComputeStatistics("max", Max)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace planora
