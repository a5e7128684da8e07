#include "connection_table.h"

#include <algorithm>

namespace planora::remote {

ConnectionTable::ConnectionTable(SteadyClock& clock, ConnectionLimits limits) : clock_(clock), limits_(limits) {
  entries_.reserve(limits_.total);
}

std::size_t ConnectionTable::CountOf(std::string_view peer) const {
  return static_cast<std::size_t>(std::ranges::count(entries_, peer, &Entry::peer));
}

bool ConnectionTable::Unused(const Entry& entry, SteadyMoment now) const {
  switch (entry.state) {
    case ConnectionState::kIdle:
    case ConnectionState::kSending:
      return true;
    case ConnectionState::kWorking:
      return false;
    case ConnectionState::kAnswering: {
      // Not all taken in the time that the floor's speed would need: slower.
      const auto elapsed = now - entry.since;
      return static_cast<std::size_t>(elapsed.count()) * limits_.slowestAnswerBytesPerSecond > entry.answerBytes * 1000;
    }
  }
  return false;
}

ConnectionTable::Admission ConnectionTable::Admit(std::string_view peer) {
  const SteadyMoment now = clock_.Now();
  const std::size_t own = CountOf(peer);
  // Of the candidates, the one that has been in its state the longest.
  std::optional<std::size_t> pick;
  if (own >= limits_.perPeer) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const Entry& entry = entries_[i];
      if (entry.peer != peer || entry.state != ConnectionState::kIdle) continue;
      if (!pick || entry.since < entries_[*pick].since) pick = i;
    }
    if (!pick) return {};
    return Replace(*pick, peer);
  }
  if (entries_.size() < limits_.total) return {Add(peer), std::nullopt};
  // The peer with the most connections gives one up, as long as it keeps
  // more than the new one's peer will then have.
  std::size_t pickCount = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    const std::size_t count = CountOf(entry.peer);
    if (count <= own + 1 || !Unused(entry, now)) continue;
    if (!pick || count > pickCount || (count == pickCount && entry.since < entries_[*pick].since)) {
      pick = i;
      pickCount = count;
    }
  }
  if (!pick) return {};
  return Replace(*pick, peer);
}

ConnectionTable::Admission ConnectionTable::Replace(std::size_t index, std::string_view peer) {
  const Id replaced = entries_[index].id;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
  return {Add(peer), replaced};
}

ConnectionTable::Id ConnectionTable::Add(std::string_view peer) {
  const Id id = next_++;
  entries_.push_back({id, std::string(peer), ConnectionState::kIdle, clock_.Now(), 0});
  return id;
}

ConnectionTable::Entry* ConnectionTable::Find(Id id) {
  const auto found = std::ranges::find(entries_, id, &Entry::id);
  return found == entries_.end() ? nullptr : &*found;
}

void ConnectionTable::Enter(Id id, ConnectionState state) {
  Entry* entry = Find(id);
  if (!entry) return;
  entry->state = state;
  entry->since = clock_.Now();
  entry->answerBytes = 0;
}

void ConnectionTable::Answering(Id id, std::size_t bytes) {
  Enter(id, ConnectionState::kAnswering);
  if (Entry* entry = Find(id)) entry->answerBytes = bytes;
}

void ConnectionTable::Remove(Id id) {
  std::erase_if(entries_, [id](const Entry& entry) { return entry.id == id; });
}

}  // namespace planora::remote
