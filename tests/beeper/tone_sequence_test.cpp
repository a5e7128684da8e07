// The alert's order of tones and pauses, heard through a recording fake.

#include "tone_sequence.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace beeper {
namespace {

struct Call {
  enum Kind { Play, Wait } kind;
  int frequencyHz;  // 0 for a pause
  int lengthMs;
  friend bool operator==(const Call&, const Call&) = default;
};

void PrintTo(const Call& call, std::ostream* os) {
  *os << (call.kind == Call::Play ? "tone " : "pause ") << call.frequencyHz << " Hz " << call.lengthMs << " ms";
}

// Records every call; the tones whose number (1-5) is in `failing` throw.
class RecordingOutput : public ToneOutput {
 public:
  explicit RecordingOutput(std::set<int> failing = {}) : failing_(std::move(failing)) {}
  void PlayTone(int frequencyHz, int lengthMs) override {
    calls.push_back({Call::Play, frequencyHz, lengthMs});
    if (failing_.contains(++tones_)) throw std::runtime_error("Cannot open sound device");
  }
  void Pause(int lengthMs) override { calls.push_back({Call::Wait, 0, lengthMs}); }

  std::vector<Call> calls;

 private:
  std::set<int> failing_;
  int tones_ = 0;
};

const std::vector<Call> kWholeAlert = {
    {Call::Play, 500, 250}, {Call::Wait, 0, 1000}, {Call::Play, 450, 250}, {Call::Wait, 0, 1000},
    {Call::Play, 400, 250}, {Call::Wait, 0, 1000}, {Call::Play, 350, 250}, {Call::Wait, 0, 1000},
    {Call::Play, 300, 250}, {Call::Wait, 0, 1000},
};

TEST(ToneSequence, FiveDescendingTonesEachFollowedByItsPause) {
  RecordingOutput output;
  PlayAlert(output);
  EXPECT_EQ(output.calls, kWholeAlert);
}

// A tone that cannot sound changes nothing else: its pause follows and the
// alert goes on, whichever tones fail.
class FailingTones : public testing::TestWithParam<std::set<int>> {};

TEST_P(FailingTones, StillPauseAfterEveryToneAndGoOn) {
  RecordingOutput output(GetParam());
  EXPECT_NO_THROW(PlayAlert(output));
  EXPECT_EQ(output.calls, kWholeAlert);
}

INSTANTIATE_TEST_SUITE_P(Alert, FailingTones,
                         testing::Values(std::set{1}, std::set{3}, std::set{5}, std::set{2, 4},
                                         std::set{1, 2, 3, 4, 5}));

}  // namespace
}  // namespace beeper
