#include "login_throttle.h"

#include <gtest/gtest.h>

#include <string>

#include "peer_key.h"
#include "remote_fakes.h"

namespace planora::remote {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

class LoginThrottleTest : public ::testing::Test {
 protected:
  // Fails `count` times from `peer`, each as soon as it may.
  void FailAsSoonAsAllowed(const std::string& peer, int count) {
    for (int i = 0; i < count; ++i) {
      clock.Advance(throttle.WaitBeforeLogin(peer));
      throttle.Failed(peer);
    }
  }

  test::FakeWallClock clock;
  LoginThrottle throttle{clock};
};

TEST_F(LoginThrottleTest, PausesDoubleAfterAFewFreeFailures) {
  const std::string peer = "192.168.1.30";
  EXPECT_EQ(throttle.WaitBeforeLogin(peer), milliseconds(0));
  const milliseconds expected[] = {seconds(0),   seconds(0),   seconds(1),  seconds(2),  seconds(4),
                                   seconds(8),   seconds(16),  seconds(32), seconds(64), seconds(128),
                                   seconds(256), seconds(300), seconds(300)};
  for (const milliseconds pause : expected) {
    throttle.Failed(peer);
    EXPECT_EQ(throttle.WaitBeforeLogin(peer), pause);
    clock.Advance(pause);
    EXPECT_EQ(throttle.WaitBeforeLogin(peer), milliseconds(0));
  }
}

TEST_F(LoginThrottleTest, TheWaitRunsDownWithTheClock) {
  const std::string peer = "192.168.1.30";
  FailAsSoonAsAllowed(peer, 5);
  EXPECT_EQ(throttle.WaitBeforeLogin(peer), seconds(4));
  clock.Advance(milliseconds(2500));
  EXPECT_EQ(throttle.WaitBeforeLogin(peer), milliseconds(1500));
}

TEST_F(LoginThrottleTest, SuccessOrQuietForgetsTheFailures) {
  const std::string peer = "192.168.1.30";
  FailAsSoonAsAllowed(peer, 6);
  throttle.Succeeded(peer);
  EXPECT_EQ(throttle.WaitBeforeLogin(peer), milliseconds(0));
  FailAsSoonAsAllowed(peer, 3);
  EXPECT_EQ(throttle.WaitBeforeLogin(peer), seconds(1));  // counted from the start again

  FailAsSoonAsAllowed(peer, 3);
  clock.Advance(kLoginFailureMemory - milliseconds(1));
  throttle.Failed(peer);  // within the memory: the count goes on
  EXPECT_EQ(throttle.WaitBeforeLogin(peer), seconds(16));
  clock.Advance(kLoginFailureMemory);
  throttle.Failed(peer);
  EXPECT_EQ(throttle.WaitBeforeLogin(peer), milliseconds(0));
}

TEST_F(LoginThrottleTest, CountsEachPeerApart) {
  FailAsSoonAsAllowed("192.168.1.30", 4);
  EXPECT_EQ(throttle.WaitBeforeLogin("192.168.1.30"), seconds(2));
  EXPECT_EQ(throttle.WaitBeforeLogin("192.168.1.31"), milliseconds(0));
  EXPECT_EQ(throttle.WaitBeforeLogin(std::string(kThisPcPeer)), milliseconds(0));
}

// The 10.0.x.y peer number `i`.
std::string Peer(unsigned i) { return "10.0." + std::to_string(i >> 8) + "." + std::to_string(i & 0xff); }

TEST_F(LoginThrottleTest, AFloodOfPeersKeepsTheTableBounded) {
  const std::string watched = "192.168.1.30";
  FailAsSoonAsAllowed(watched, 4);
  clock.Advance(milliseconds(1));
  for (unsigned i = 0; i < kLoginPeersRemembered + 10; ++i) throttle.Failed(Peer(i));
  // The peer quiet longest made room; the latest ones are still counted.
  EXPECT_EQ(throttle.WaitBeforeLogin(watched), milliseconds(0));
  FailAsSoonAsAllowed(Peer(265), 2);
  EXPECT_EQ(throttle.WaitBeforeLogin(Peer(265)), seconds(1));
}

// A caller that must hold every peer seen since a moment learns when the
// next new peer would push one of them out, and when it would not.
TEST_F(LoginThrottleTest, TellsWhenRoomWouldCostAPeerSeenSinceAMoment) {
  const Instant before = clock.Now();
  throttle.Failed("192.168.1.30");
  clock.Advance(seconds(1));
  const Instant since = clock.Now();
  for (unsigned i = 0; i + 1 < kLoginPeersRemembered; ++i) throttle.Failed(Peer(i));
  // Full: room for a new peer would cost the one that failed before `since`.
  EXPECT_FALSE(throttle.WouldForgetSince("192.168.1.99", since));
  EXPECT_TRUE(throttle.WouldForgetSince("192.168.1.99", before));
  EXPECT_FALSE(throttle.WouldForgetSince(Peer(3), before)) << "a known peer takes no room";
  throttle.Failed("192.168.1.99");
  EXPECT_TRUE(throttle.WouldForgetSince("192.168.1.100", since));
}

}  // namespace
}  // namespace planora::remote
