#include "pairing_desk.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "remote_fakes.h"
#include "secret_text.h"

namespace planora::remote {
namespace {

using std::chrono::milliseconds;

const std::string kPhone = "192.168.1.30";

class PairingDeskTest : public ::testing::Test {
 protected:
  test::FakeWallClock clock;
  test::SequenceRandom random;
  PairingDesk desk{clock, random};
};

TEST_F(PairingDeskTest, ClosedUntilTheUserOpensIt) {
  EXPECT_FALSE(desk.IsOpen());
  EXPECT_EQ(desk.Redeem("", kPhone), PairingOutcome::kClosed);
  EXPECT_EQ(desk.Redeem("ABCDEFGH", kPhone), PairingOutcome::kClosed);
}

TEST_F(PairingDeskTest, TheSecretLetsOneDeviceInOnce) {
  const PairingTicket ticket = desk.Open();
  EXPECT_EQ(ticket.expires, clock.Now() + kPairingLifetime);
  EXPECT_NE(ticket.secret, ticket.code);
  EXPECT_EQ(desk.Redeem(ticket.secret, kPhone), PairingOutcome::kPaired);
  EXPECT_FALSE(desk.IsOpen());
  EXPECT_EQ(desk.Redeem(ticket.secret, kPhone), PairingOutcome::kClosed);
  EXPECT_EQ(desk.Redeem(ticket.code, kPhone), PairingOutcome::kClosed);
}

TEST_F(PairingDeskTest, TheCodeAsTypedLetsOneDeviceInOnce) {
  const PairingTicket ticket = desk.Open();
  std::string typed;
  for (char c : ticket.code) typed += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  typed.insert(4, " - ");
  EXPECT_EQ(desk.Redeem(typed, kPhone), PairingOutcome::kPaired);
  EXPECT_EQ(desk.Redeem(ticket.code, kPhone), PairingOutcome::kClosed);
  EXPECT_EQ(desk.Redeem(ticket.secret, kPhone), PairingOutcome::kClosed);
}

TEST_F(PairingDeskTest, ExpiresAfterTwoMinutes) {
  const PairingTicket ticket = desk.Open();
  clock.Advance(kPairingLifetime - milliseconds(1));
  EXPECT_TRUE(desk.IsOpen());
  clock.Advance(milliseconds(1));
  EXPECT_FALSE(desk.IsOpen());
  EXPECT_EQ(desk.Redeem(ticket.code, kPhone), PairingOutcome::kClosed);

  const PairingTicket second = desk.Open();
  clock.Advance(kPairingLifetime - milliseconds(1));
  EXPECT_EQ(desk.Redeem(second.secret, kPhone), PairingOutcome::kPaired);
}

// The 10.0.0.x peer number `i`.
std::string Peer(int i) { return "10.0.0." + std::to_string(i); }

TEST_F(PairingDeskTest, FiveWrongCodesFromOnePeerCloseItForThatPeerAlone) {
  const PairingTicket ticket = desk.Open();
  // Wrong texts of every kind count: a near miss, the secret cut short, nothing.
  std::string nearMiss = ticket.code;
  nearMiss.back() = nearMiss.back() == 'Z' ? 'Y' : 'Z';
  const std::string wrong[] = {nearMiss, ticket.secret.substr(0, 42), "", ticket.code + "2", nearMiss};
  for (const std::string& text : wrong) EXPECT_EQ(desk.Redeem(text, kPhone), PairingOutcome::kWrong) << text;
  // The sixth from that peer is not even compared, the right code included.
  EXPECT_EQ(desk.Redeem(ticket.code, kPhone), PairingOutcome::kPeerShut);
  EXPECT_EQ(desk.Redeem(ticket.secret, kPhone), PairingOutcome::kPeerShut);
  EXPECT_TRUE(desk.IsOpen());
  EXPECT_EQ(desk.Redeem(ticket.code, Peer(2)), PairingOutcome::kPaired);

  // A new pairing counts from the start again.
  const PairingTicket reopened = desk.Open();
  EXPECT_NE(reopened.code, ticket.code);
  EXPECT_NE(reopened.secret, ticket.secret);
  EXPECT_EQ(desk.Redeem(ticket.code, kPhone), PairingOutcome::kWrong);  // the old one is gone
  for (int i = 0; i < 3; ++i) EXPECT_EQ(desk.Redeem(nearMiss, kPhone), PairingOutcome::kWrong);
  EXPECT_EQ(desk.Redeem(reopened.code, kPhone), PairingOutcome::kPaired);  // four wrong ones leave it open
}

TEST_F(PairingDeskTest, ManyPeersWithAFewWrongCodesEachStopNoOne) {
  const PairingTicket ticket = desk.Open();
  for (int peer = 1; peer <= 30; ++peer) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(desk.Redeem("WRONGONE", Peer(peer)), PairingOutcome::kWrong) << peer;
  }
  EXPECT_EQ(desk.Redeem(ticket.code, Peer(31)), PairingOutcome::kPaired);
}

TEST_F(PairingDeskTest, AHundredWrongCodesInAllCloseItForEveryone) {
  const PairingTicket ticket = desk.Open();
  // Four from each of 25 peers: none shut on its own, a hundred in all.
  for (int peer = 1; peer <= 25; ++peer) {
    for (int i = 0; i < 4; ++i) ASSERT_EQ(desk.Redeem("WRONGONE", Peer(peer)), PairingOutcome::kWrong) << peer;
    ASSERT_EQ(desk.IsOpen(), peer < 25) << peer;
  }
  for (const std::string& peer : {Peer(1), Peer(99), std::string("fd00:1::/64")}) {
    EXPECT_EQ(desk.Redeem(ticket.code, peer), PairingOutcome::kShutForAll) << peer;
    EXPECT_EQ(desk.Redeem(ticket.secret, peer), PairingOutcome::kShutForAll) << peer;
  }
  // Until the user asks for a new one.
  const PairingTicket reopened = desk.Open();
  EXPECT_EQ(desk.Redeem(reopened.code, Peer(1)), PairingOutcome::kPaired);
  EXPECT_EQ(desk.Redeem(reopened.code, Peer(1)), PairingOutcome::kClosed);
}

TEST_F(PairingDeskTest, ANewPairingEndsTheOneBefore) {
  const PairingTicket first = desk.Open();
  const PairingTicket second = desk.Open();
  EXPECT_EQ(desk.Redeem(first.secret, kPhone), PairingOutcome::kWrong);
  EXPECT_EQ(desk.Redeem(first.code, kPhone), PairingOutcome::kWrong);
  EXPECT_EQ(desk.Redeem(second.secret, kPhone), PairingOutcome::kPaired);
}

}  // namespace
}  // namespace planora::remote
