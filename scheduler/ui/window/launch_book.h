#pragma once
// The launch book: the launches of the schedule on their way and what they
// did. What the engine announced for its next launch, the launches handed to
// another thread until their result comes back, the recordings that this
// process started and has not stopped, and the history lines and notices held
// back while a second's tick launches (its launches come first, as close to
// the second's start as they can).

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "catch_up.h"
#include "failure_notice.h"
#include "history.h"

namespace planora {

// How the seconds being served stand, for the history lines of their
// launches: late by how many seconds and why, or inside a large gap's
// catch-up (which stands `gapSeconds` long).
struct ServedLateness {
  long long lateSeconds = 0;
  LateReason reason = LateReason::None;
  std::optional<LocalGap> catchingUp;
  long long gapSeconds = 0;
};

class LaunchBook {
 public:
  // A launch of the schedule on its way: its history line but the result,
  // and whether a stop of its slot has come after it (a start).
  struct Record {
    bool announced = false;
    HistoryEntry entry;
    bool stopped = false;
  };

  // The engine's word before a launch: the slot and kind of the next one,
  // and why the save before the announced recording start failed.
  void Announce(int slot, LaunchKind kind) { announced_ = std::make_pair(slot, kind); }
  void NotSaved(const std::string& message) { notSaved_ = message; }
  // A launch is made (each counts): its record, with the slot and kind that
  // were announced for it, if any, and the failed save's reason.
  Record Begin();
  // How many launches were made: a tick knows whether it made one.
  long long made() const { return made_; }

  // A stop handed to another thread counts at once: its slot no longer
  // runs, and a start of it still waiting never puts it back.
  void StopHandedOn(int slot);
  // A launch handed to another thread, kept by id until its result.
  long long NextId() { return nextId_++; }
  void Wait(long long id, Record record) { waiting_.emplace(id, std::move(record)); }
  // The record of the launch that returned with `id`; none for an unknown id.
  std::optional<Record> Returned(long long id);
  // The program ends: every launch still waiting, taken.
  std::vector<Record> TakeWaiting();
  std::size_t waiting() const { return waiting_.size(); }

  // A launch's result: a start counts as running while its slot stays
  // `armed` and no stop came after it; a stop ends its slot's.
  void Finished(Record& record, const LaunchResult& result, bool armed);

  // The recording slots whose start this process launched and whose stop it
  // has not: the ones a large gap's catch-up may stop.
  const std::set<int>& running() const { return running_; }
  void NotRunning(int slot) { running_.erase(slot); }
  template <typename Gone>
  void ForgetRunning(Gone gone) {
    std::erase_if(running_, gone);
  }

  // While a second's tick runs: its history lines and notices wait, and so
  // does a layout of the timeline that it owes.
  void Hold() { ++holding_; }
  // True when the last hold has ended: what waited goes out now.
  bool Release() { return --holding_ == 0; }
  bool holding() const { return holding_ > 0; }
  void HoldLine(std::string line) { heldLines_.push_back(std::move(line)); }
  void HoldNotice(Notice notice) { heldNotices_.push_back(std::move(notice)); }
  void OweTimeline() { timelineOwed_ = true; }
  struct Held {
    std::vector<std::string> lines;
    std::vector<Notice> notices;
    bool timeline = false;
  };
  Held TakeHeld();

 private:
  std::optional<std::pair<int, LaunchKind>> announced_;
  std::string notSaved_;
  long long made_ = 0;
  std::map<long long, Record> waiting_;
  long long nextId_ = 1;
  std::set<int> running_;
  int holding_ = 0;
  std::vector<std::string> heldLines_;
  std::vector<Notice> heldNotices_;
  bool timelineOwed_ = false;
};

}  // namespace planora
