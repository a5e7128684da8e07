#include "failure_notice.h"

#include <array>
#include <cstdio>

namespace planora {

namespace {

struct EventWords {
  FailureEvent event;
  std::string_view outcome;
};

// A start left out did not start any more than one that failed; a recording
// whose viewer is missing has not failed yet, but will.
constexpr std::array<EventWords, 4> kEventWords = {{
    {FailureEvent::StartFailed, "non è partita"},
    {FailureEvent::StopFailed, "non è stata fermata"},
    {FailureEvent::StartLeftOut, "non è partita"},
    {FailureEvent::ViewerMissing, "non partirà"},
}};

std::string_view Outcome(FailureEvent event) {
  for (const EventWords& words : kEventWords) {
    if (words.event == event) return words.outcome;
  }
  return {};
}

std::string HourMinute(TimeOfDay time) {
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "%02d:%02d", time.Hour() % 100, time.Minute());
  return text.data();
}

}  // namespace

Notice FailureNotice(FailureEvent event, int slot, const RecordingSlot& recording, std::string_view reason) {
  std::string body = "la registrazione \"" + recording.name + "\" (slot " + std::to_string(slot) + ", " +
                     recording.channel + ", " + HourMinute(recording.start) + ") ";
  body += Outcome(event);
  if (!reason.empty()) {
    body += ": ";
    body += reason;
  }
  return {std::string(kNoticeSummary), std::move(body)};
}

}  // namespace planora
