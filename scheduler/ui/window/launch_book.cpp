/*
 * Carries each launch from announcement to result: Begin turns what was announced into a record,
 * Wait can park it under an id until Returned gives it back, and Finished stores the result and
 * updates running_.
 */
#include "launch_book.h"

namespace planora {

LaunchBook::Record LaunchBook::Begin() {
  ++made_;
  Record record;
  // Both exchanges empty their source, so a later launch without an announcement of its own
  // inherits nothing.
  record.entry.notSaved = std::exchange(notSaved_, std::string());
  if (const auto announced = std::exchange(announced_, std::nullopt)) {
    record.announced = true;
    record.entry.slot = announced->first;
    record.entry.kind = announced->second;
  }
  return record;
}

void LaunchBook::StopHandedOn(int slot) {
  running_.erase(slot);
  for (auto& [id, waiting] : waiting_) {
    // The erase above misses a start whose result is still out; this mark keeps Finished from
    // inserting its slot later.
    if (waiting.entry.slot == slot && waiting.entry.kind == LaunchKind::Start) waiting.stopped = true;
  }
}

std::optional<LaunchBook::Record> LaunchBook::Returned(long long id) {
  const auto found = waiting_.find(id);
  if (found == waiting_.end()) return std::nullopt;
  Record record = std::move(found->second);
  waiting_.erase(found);
  return record;
}

std::vector<LaunchBook::Record> LaunchBook::TakeWaiting() {
  std::vector<Record> records;
  for (auto& [id, record] : waiting_) records.push_back(std::move(record));
  // Drops the moved-from records, so a late Returned finds none.
  waiting_.clear();
  return records;
}

void LaunchBook::Finished(Record& record, const LaunchResult& result, bool armed) {
  HistoryEntry& entry = record.entry;
  if (entry.kind == LaunchKind::Start && result.started && !record.stopped && armed) running_.insert(entry.slot);
  if (entry.kind == LaunchKind::Stop) running_.erase(entry.slot);
  entry.result = result;
}

LaunchBook::Held LaunchBook::TakeHeld() {
  Held held{std::exchange(heldLines_, {}), std::exchange(heldNotices_, {}), std::exchange(timelineOwed_, false)};
  return held;
}

}  // namespace planora
