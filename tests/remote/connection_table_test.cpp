#include "connection_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace planora::remote {
namespace {

using namespace std::chrono_literals;

class FakeSteadyClock : public SteadyClock {
 public:
  SteadyMoment Now() override { return now; }
  void Advance(std::chrono::milliseconds by) { now += by; }
  SteadyMoment now{std::chrono::hours(100)};
};

using Id = ConnectionTable::Id;

// Small limits, so that each rule shows in a few connections.
class ConnectionTableTest : public ::testing::Test {
 protected:
  ConnectionTableTest() : table(clock, {6, 3, 1024}) {}

  // A connection that must be admitted without replacing any.
  Id Open(const std::string& peer) {
    const auto admission = table.Admit(peer);
    EXPECT_TRUE(admission.admitted) << peer;
    EXPECT_FALSE(admission.replaced) << peer;
    clock.Advance(1s);  // each a second younger than the one before
    return admission.admitted.value_or(0);
  }

  FakeSteadyClock clock;
  ConnectionTable table;
};

TEST_F(ConnectionTableTest, APeerAtItsLimitReplacesItsOwnOldestIdleConnectionOrIsRefused) {
  const Id a1 = Open("A");
  const Id a2 = Open("A");
  const Id a3 = Open("A");
  Open("B");
  // a1 sends a request, a2 and a3 are idle: a2 has been idle the longest.
  table.Enter(a1, ConnectionState::kSending);
  clock.Advance(1s);
  auto fourth = table.Admit("A");
  ASSERT_TRUE(fourth.admitted);
  EXPECT_EQ(fourth.replaced, a2);
  EXPECT_EQ(table.CountOf("A"), 3U);
  // A connection idle again after its answer counts from then.
  clock.Advance(1s);
  table.Enter(a3, ConnectionState::kWorking);
  table.Enter(a3, ConnectionState::kIdle);
  clock.Advance(1s);
  auto fifth = table.Admit("A");
  EXPECT_EQ(fifth.replaced, fourth.admitted);
  // None idle: the new one is refused, and nothing of A's goes.
  table.Enter(*fifth.admitted, ConnectionState::kAnswering);
  table.Enter(a3, ConnectionState::kSending);
  const auto refused = table.Admit("A");
  EXPECT_FALSE(refused.admitted);
  EXPECT_FALSE(refused.replaced);
  EXPECT_EQ(table.CountOf("A"), 3U);
  // Another peer is not held back by A's limit.
  EXPECT_EQ(table.CountOf("B"), 1U);
  Open("B");
  EXPECT_EQ(table.CountOf("B"), 2U);
}

struct FullCase {
  std::string what;
  ConnectionState state;                // of B's oldest connection
  std::size_t answerBytes;              // when it is answering
  std::chrono::milliseconds answering;  // for this long
  bool replaced;                        // it is the one that gives way
};

// Full: A 3, B 3 (its oldest in a state of each case). C's new connection
// takes the place of an unused one of a peer with the most.
TEST_F(ConnectionTableTest, AtTheTotalAPeerWithFewTakesTheOldestUnusedPlaceOfThePeerWithTheMost) {
  const FullCase cases[] = {
      {"idle", ConnectionState::kIdle, 0, 0ms, true},
      {"still sending", ConnectionState::kSending, 0, 0ms, true},
      {"planora works on its request", ConnectionState::kWorking, 0, 0ms, false},
      // 2 KiB in 2 s is 1 KiB/s: taken fast enough; a moment more is slower.
      {"answering at 1 KiB/s", ConnectionState::kAnswering, 2048, 2000ms, false},
      {"answering slower than 1 KiB/s", ConnectionState::kAnswering, 2048, 2001ms, true},
      {"answering 100 KiB for 60 s", ConnectionState::kAnswering, 100 * 1024, 60s, false},
  };
  for (const FullCase& c : cases) {
    FakeSteadyClock clock;
    ConnectionTable table(clock, {6, 3, 1024});
    std::vector<Id> a, b;
    for (int i = 0; i < 3; ++i) {
      b.push_back(table.Admit("B").admitted.value());
      clock.Advance(1s);
      a.push_back(table.Admit("A").admitted.value());
      clock.Advance(1s);
    }
    // Every other connection is busy: only B's oldest may give way.
    for (Id id : a) table.Enter(id, ConnectionState::kWorking);
    for (Id id : b) table.Enter(id, ConnectionState::kWorking);
    if (c.state == ConnectionState::kAnswering) {
      table.Answering(b[0], c.answerBytes);
    } else {
      table.Enter(b[0], c.state);
    }
    clock.Advance(c.answering);
    const auto admission = table.Admit("C");
    EXPECT_EQ(admission.admitted.has_value(), c.replaced) << c.what;
    EXPECT_EQ(admission.replaced, c.replaced ? std::optional<Id>(b[0]) : std::nullopt) << c.what;
    EXPECT_EQ(table.Count(), 6U) << c.what;
  }
}

TEST_F(ConnectionTableTest, AtTheTotalThePeerWithTheMostGivesWayAndItsOldestUnusedFirst) {
  const Id a1 = Open("A");
  const Id b1 = Open("B");
  const Id b2 = Open("B");
  Open("B");
  Open("C");
  Open("A");
  // B holds the most (3): its oldest unused connection goes (b1 is busy, so
  // b2), though A's idle one is older.
  table.Enter(b1, ConnectionState::kWorking);
  const auto d = table.Admit("D");
  EXPECT_EQ(d.replaced, b2);
  EXPECT_EQ(table.CountOf("B"), 2U);
  // A and B hold 2 each, no more than D would then hold: D's second is
  // refused rather than swapped for one of theirs.
  EXPECT_FALSE(table.Admit("D").admitted);
  // A newcomer with none takes the oldest unused of those with 2: A's first.
  const auto e = table.Admit("E");
  EXPECT_EQ(e.replaced, a1);
  EXPECT_EQ(table.Count(), 6U);
}

TEST_F(ConnectionTableTest, AtTheTotalWithEveryPeerEvenTheNewOneIsRefused) {
  for (const char* peer : {"A", "B", "C", "D", "E", "F"}) Open(peer);
  const auto refused = table.Admit("G");
  EXPECT_FALSE(refused.admitted);
  EXPECT_FALSE(refused.replaced);
  // A peer already there is refused too: it would only swap places.
  EXPECT_FALSE(table.Admit("A").admitted);
}

TEST_F(ConnectionTableTest, AReplacedConnectionIsGoneAndWhatItDoesNextIsIgnored) {
  const Id a1 = Open("A");
  Open("A");
  Open("A");
  const auto fourth = table.Admit("A");
  ASSERT_EQ(fourth.replaced, a1);
  // Its reads and its end, which come later, change no other entry.
  table.Enter(a1, ConnectionState::kWorking);
  table.Answering(a1, 10);
  table.Remove(a1);
  EXPECT_EQ(table.CountOf("A"), 3U);
  EXPECT_EQ(table.Count(), 3U);
}

// Peers by the thousand, each coming and going or refused: the table never
// holds more than the total, and nothing of a peer that left.
TEST_F(ConnectionTableTest, MemoryIsBoundedWhateverTheNumberOfPeers) {
  std::vector<Id> open;
  for (int i = 0; i < 100'000; ++i) {
    const auto admission = table.Admit("peer " + std::to_string(i));
    if (admission.admitted) open.push_back(*admission.admitted);
    ASSERT_LE(table.Count(), 6U);
    if (i % 3 == 0 && !open.empty()) {
      table.Remove(open.front());
      open.erase(open.begin());
    }
  }
  for (Id id : open) table.Remove(id);
  EXPECT_EQ(table.Count(), 0U);
  EXPECT_EQ(table.CountOf("peer 99999"), 0U);
}

}  // namespace
}  // namespace planora::remote
