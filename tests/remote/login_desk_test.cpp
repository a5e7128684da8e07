#include "login_desk.h"

#include <gtest/gtest.h>

#include <string>

#include "remote_fakes.h"

namespace planora::remote {
namespace {

using Outcome = LoginResult::Outcome;

IpAddress Address(const std::string& text) { return ParseIpAddress(text).value(); }

class LoginDeskTest : public ::testing::Test {
 protected:
  test::FakeWallClock clock;
  test::SequenceRandom random;
  SessionBook sessions{clock, random, test::StandInHash};
  PairingDesk pairing{clock, random};
  LoginDesk desk{clock, random, sessions, pairing};
  const IpAddress phone = Address("192.168.1.30");
  const IpAddress pc = Address("127.0.0.1");
};

TEST_F(LoginDeskTest, TheOneTimeSecretLetsTheOwnerInOnceFromThePcAlone) {
  EXPECT_EQ(desk.OwnerSecret().size(), 43u);
  // From the home network it opens nothing, and counts as a failure.
  EXPECT_EQ(desk.Login(desk.OwnerSecret(), "phone", phone).outcome, Outcome::kRefused);
  const LoginResult result = desk.Login(desk.OwnerSecret(), "ignored", Address("::ffff:127.0.0.1"));
  ASSERT_EQ(result.outcome, Outcome::kLoggedIn);
  EXPECT_EQ(result.login->session.kind, Session::Kind::kOwner);
  EXPECT_TRUE(sessions.Find(result.login->token).has_value());
  EXPECT_TRUE(sessions.Devices().empty());
  EXPECT_EQ(desk.Login(desk.OwnerSecret(), "ignored", pc).outcome, Outcome::kRefused);
  EXPECT_EQ(desk.Login(desk.OwnerSecret(), "ignored", Address("::1")).outcome, Outcome::kRefused);
}

// A line left in a terminal's scroll-back or a browser's history is good
// for ten minutes at most; `planora-remote --login` makes a fresh one, which
// puts every older one out of force.
TEST_F(LoginDeskTest, TheOneTimeSecretExpiresAfterTenMinutesAndAFreshOneReplacesIt) {
  const std::string first = desk.OwnerSecret();
  clock.Advance(kOwnerSecretLifetime);
  EXPECT_EQ(desk.Login(first, "", pc).outcome, Outcome::kRefused);

  const std::string fresh = desk.FreshOwnerSecret();
  EXPECT_EQ(fresh.size(), 43U);
  EXPECT_NE(fresh, first);
  EXPECT_EQ(desk.OwnerSecret(), fresh);
  const std::string fresher = desk.FreshOwnerSecret();
  EXPECT_EQ(desk.Login(fresh, "", pc).outcome, Outcome::kRefused);  // replaced
  clock.Advance(kOwnerSecretLifetime - std::chrono::milliseconds(1));
  EXPECT_EQ(desk.Login(fresher, "", pc).outcome, Outcome::kLoggedIn);
  EXPECT_EQ(desk.Login(fresher, "", pc).outcome, Outcome::kRefused);  // once
}

// Any local program can fail logins from every loopback address: the
// user's own secret never waits for that.
TEST_F(LoginDeskTest, NobodysFailuresDelayTheOwnersSecret) {
  for (const std::string peer : {"127.0.0.1", "127.0.0.9", "::1"}) {
    for (int i = 0; i < 3 * kFreeLoginFailures; ++i) desk.Login("wrong", "", Address(peer));
    ASSERT_EQ(desk.Login("wrong", "", Address(peer)).outcome, Outcome::kWait) << peer;
  }
  EXPECT_EQ(desk.Login(desk.OwnerSecret(), "", pc).outcome, Outcome::kLoggedIn);
  EXPECT_EQ(desk.Login(desk.FreshOwnerSecret(), "", Address("::1")).outcome, Outcome::kLoggedIn);
  // The phone's pause stands.
  EXPECT_EQ(desk.Login("wrong", "", pc).outcome, Outcome::kWait);
}

TEST_F(LoginDeskTest, APairingsSecretOrCodePairsTheDevice) {
  const PairingTicket first = pairing.Open();
  const LoginResult byQr = desk.Login(first.secret, "living-room phone", phone);
  ASSERT_EQ(byQr.outcome, Outcome::kLoggedIn);
  EXPECT_EQ(byQr.login->session.kind, Session::Kind::kDevice);
  EXPECT_EQ(byQr.login->session.deviceName, "living-room phone");
  EXPECT_EQ(desk.Login(first.secret, "second phone", phone).outcome, Outcome::kRefused);  // used up

  const PairingTicket second = pairing.Open();
  const LoginResult byCode = desk.Login(second.code, "tablet", Address("fd00::31"));
  ASSERT_EQ(byCode.outcome, Outcome::kLoggedIn);
  EXPECT_EQ(byCode.login->session.deviceName, "tablet");
  ASSERT_EQ(sessions.Devices().size(), 2u);
  // The owner's secret never pairs a device, not even from the PC.
  pairing.Open();
  desk.Login(desk.OwnerSecret(), "", pc);
  EXPECT_EQ(desk.Login(desk.OwnerSecret(), "pc", pc).outcome, Outcome::kRefused);
  EXPECT_EQ(sessions.Devices().size(), 2u);
}

TEST_F(LoginDeskTest, APeerThatFailsOftenWaitsAndTheOthersDoNot) {
  const PairingTicket ticket = pairing.Open();
  for (int i = 0; i < kFreeLoginFailures; ++i) {
    EXPECT_EQ(desk.Login("wrong", "phone", phone).outcome, Outcome::kRefused);
  }
  // Even the right code waits: the pause comes before any comparison.
  const LoginResult waiting = desk.Login(ticket.code, "phone", phone);
  EXPECT_EQ(waiting.outcome, Outcome::kWait);
  EXPECT_EQ(waiting.retryAfter, kFirstLoginPause);
  EXPECT_TRUE(pairing.IsOpen());
  EXPECT_EQ(desk.Login(ticket.code, "tablet", Address("192.168.1.31")).outcome, Outcome::kLoggedIn);

  const PairingTicket next = pairing.Open();
  clock.Advance(kFirstLoginPause);
  EXPECT_EQ(desk.Login(next.secret, "phone", phone).outcome, Outcome::kLoggedIn);
  // A success forgets the failures.
  EXPECT_EQ(desk.Login("wrong", "phone", phone).outcome, Outcome::kRefused);
  EXPECT_EQ(desk.Login("wrong", "phone", phone).outcome, Outcome::kRefused);
  EXPECT_EQ(desk.Login("wrong", "phone", phone).outcome, Outcome::kRefused);
}

// A local program may fail from any loopback address: all of them are the
// PC, paused together, while the user's one-time secret is never slowed.
TEST_F(LoginDeskTest, LocalFailuresPauseThePcButNeverTheOneTimeSecret) {
  const PairingTicket ticket = pairing.Open();
  for (int i = 0; i < kFreeLoginFailures; ++i) {
    const IpAddress local = IpAddress::V4(127, 0, 0, static_cast<std::uint8_t>(2 + i));
    EXPECT_EQ(desk.Login("wrong", "x", local).outcome, Outcome::kRefused);
  }
  EXPECT_EQ(desk.Login(ticket.code, "x", Address("127.9.9.9")).outcome, Outcome::kWait);
  // The PC's own address on the home network is the PC too.
  const IpAddress own = Address("192.168.1.20");
  EXPECT_EQ(desk.Login(ticket.code, "x", own, {own}).outcome, Outcome::kWait);
  const LoginResult owner = desk.Login(desk.OwnerSecret(), "", pc);
  ASSERT_EQ(owner.outcome, Outcome::kLoggedIn);
  EXPECT_EQ(owner.login->session.kind, Session::Kind::kOwner);
  EXPECT_EQ(desk.Login(ticket.code, "phone", phone).outcome, Outcome::kLoggedIn);
}

TEST_F(LoginDeskTest, WrongCodesShutThePairingForTheirPeerThenForEveryone) {
  const PairingTicket ticket = pairing.Open();
  // Paced as the pauses want it: each attempt when its peer may try.
  const auto attempt = [&](const std::string& secret, const IpAddress& peer) {
    for (;;) {
      const LoginResult result = desk.Login(secret, "phone", peer);
      if (result.outcome != Outcome::kWait) return result.outcome;
      clock.Advance(result.retryAfter);
    }
  };
  for (int i = 0; i < kPairingWrongCodesPerPeer; ++i) EXPECT_EQ(attempt("WRONGONE", phone), Outcome::kRefused);
  EXPECT_EQ(attempt(ticket.code, phone), Outcome::kPeerShut);
  int wrong = kPairingWrongCodesPerPeer;
  for (std::uint8_t host = 1; wrong < kPairingWrongCodesInAll; ++host) {
    for (int i = 0; i < 4 && wrong < kPairingWrongCodesInAll; ++i, ++wrong) {
      ASSERT_EQ(attempt("WRONGONE", IpAddress::V4(10, 1, 0, host)), Outcome::kRefused);
    }
  }
  EXPECT_EQ(attempt(ticket.code, Address("192.168.1.77")), Outcome::kShutForAll);
  EXPECT_FALSE(pairing.IsOpen());
}

}  // namespace
}  // namespace planora::remote
