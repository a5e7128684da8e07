/*
 * Limits the history lines of each device per hour: Admit either grants a change its own line or
 * counts it, and Close turns the counts into a summary in due_, which TakeDueLines empties. Both
 * public calls first close the hours that have ended, so the limit applies to a current hour.
 */
#include "remote_change_tally.h"

#include <algorithm>
#include <utility>

#include "civil_date.h"
#include "history.h"

namespace planora {
namespace {

constexpr long long kHourSeconds = 3600;

// Seconds in UTC: an hour that a change of the clocks shortens or stretches
// in local time is an hour all the same.
long long UtcSeconds(const ClockReading& reading) { return LocalSeconds(reading.local) - reading.utcOffsetSeconds; }

bool HourEnded(const ClockReading& began, const ClockReading& now) {
  // With clocks set back, 02:30 at +2 h to 02:30 at +1 h is 00:30 to 01:30 UTC: 3600 seconds, so
  // the hour has ended.
  return UtcSeconds(now) - UtcSeconds(began) >= kHourSeconds;
}

}  // namespace

std::string RemoteDeviceText(int device, const std::string& name) {
  return "phone " + std::to_string(device) + " \"" + QuotedText(name) + "\"";
}

void RemoteChangeTally::Close(const Device& device, const ClockReading& now) {
  if (device.counted == 0) return;
  std::string slots;
  // A set, so changes to slots 3, 3 and 5 read "slots 3, 5 set 3 more times".
  for (const int slot : device.countedSlots) slots += (slots.empty() ? "" : ", ") + std::to_string(slot);
  const std::string what =
      (device.countedSlots.size() == 1 ? "slot " : "slots ") + slots + " set " + std::to_string(device.counted) +
      (device.counted == 1 ? " more time from " : " more times from ") + RemoteDeviceText(device.number, device.name) +
      " in the hour from " + MomentText({device.hourBegan.local, device.hourBegan.utcOffsetSeconds});
  due_.push_back(NoteLine({now.local, now.utcOffsetSeconds}, what));
}

void RemoteChangeTally::CloseEnded(const ClockReading& now) {
  std::erase_if(devices_, [&](const Device& device) {
    if (!HourEnded(device.hourBegan, now)) return false;
    // Summed up inside the predicate, while the device's counts still exist.
    Close(device, now);
    return true;
  });
}

bool RemoteChangeTally::Admit(int device, const std::string& name, int slot, const ClockReading& now) {
  CloseEnded(now);
  auto known = std::ranges::find(devices_, device, &Device::number);
  if (known == devices_.end()) {
    if (devices_.size() >= kRemoteDevicesTallied) {
      // Hours begin in the order the devices were added.
      Close(devices_.front(), now);
      devices_.erase(devices_.begin());
    }
    // A fresh entry even for a device seen before, whose limit thus starts again; reassigning
    // known also replaces the iterator that the erase invalidated.
    known = devices_.insert(devices_.end(), Device{device, name, now, 0, 0, {}});
  }
  known->name = name;
  // The 60th change finds lines at 59 and is written; the 61st finds 60 and is counted.
  if (known->lines < kRemoteLinesPerHour) {
    ++known->lines;
    return true;
  }
  ++known->counted;
  known->countedSlots.insert(slot);
  return false;
}

std::vector<std::string> RemoteChangeTally::TakeDueLines(const ClockReading& now) {
  CloseEnded(now);
  return std::exchange(due_, {});
}

}  // namespace planora
