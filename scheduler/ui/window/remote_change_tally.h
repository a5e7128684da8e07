#pragma once
// How many history lines each remote device's changes take: its first
// kRemoteLinesPerHour in the hour that begins with its first line are
// written one by one; the rest of that hour are counted and summed up in
// one line when the hour has ended, so that no device, however busy, can
// rotate the history files and erase the lines that showed its changes.
//
// The running planora's command answerer (running_window_answer.h) holds it: it
// is the one place that sees every change from the network. There is no
// timer here: an ended hour's line is taken at the next command of any kind
// (a phone's page asks for the schedule every few seconds while it is shown),
// or at that device's next change.

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "clock.h"

namespace planora {

inline constexpr int kRemoteLinesPerHour = 60;
// At most this many devices are counted at once; past it, the one whose
// hour began first is summed up early, to make room.
inline constexpr std::size_t kRemoteDevicesTallied = 64;

class RemoteChangeTally {
 public:
  // A change of `slot` from device number `device` named `name`, at `now`:
  // whether its own line goes to the history. When not, it is counted into
  // the device's summary line.
  bool Admit(int device, const std::string& name, int slot, const ClockReading& now);

  // The summary lines owed by `now`, oldest hour first, each once: those of
  // the devices whose hour has ended, and of any summed up to make room.
  std::vector<std::string> TakeDueLines(const ClockReading& now);

 private:
  struct Device {
    int number = 0;
    std::string name;            // as its latest change named it
    ClockReading hourBegan;      // its first line's moment
    int lines = 0;               // written one by one this hour
    int counted = 0;             // changes beyond them
    std::set<int> countedSlots;  // the slots those changed
  };
  // The device's summary line into due_, if it owes one.
  void Close(const Device& device, const ClockReading& now);
  void CloseEnded(const ClockReading& now);

  std::vector<Device> devices_;
  std::vector<std::string> due_;
};

// The history's words for a remote device: `phone 17 "living-room phone"`.
// The user's own changes name no number (`"this PC"`), so that no device,
// whatever it calls itself, writes a line in their form.
std::string RemoteDeviceText(int device, const std::string& name);

}  // namespace planora
