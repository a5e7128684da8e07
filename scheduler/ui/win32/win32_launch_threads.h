#pragma once
// Launches off the window's thread. The shell can wait for a person while it
// starts a file (an "Open with" dialog, its own error box, a consent prompt
// for elevation); the timer must run on meanwhile. The viewer's launches go
// one after another on one thread of their own, in the order given; every
// other file starts on a thread of its own. Each thread initialises COM as
// the shell wants it. A result is kept here and the window is told with
// `doneMessage`; the window's thread takes the results with TakeFinished.
//
// Close ends the viewer's thread once it is idle; a launch still waiting is
// abandoned: its thread ends with the process and its result goes nowhere.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "history.h"
#include "scheduler_window.h"

namespace planora::ui {

class Win32LaunchThreads {
 public:
  using LaunchFunction = std::function<LaunchResult(const std::string& file, const std::string& parameters)>;

  Win32LaunchThreads(HWND window, UINT doneMessage, LaunchFunction launch);
  Win32LaunchThreads(const Win32LaunchThreads&) = delete;
  Win32LaunchThreads& operator=(const Win32LaunchThreads&) = delete;
  ~Win32LaunchThreads();

  // Hands a launch to its thread and returns at once; throws when no thread can be started.
  void Start(long long id, LaunchQueue queue, const std::string& file, const std::string& parameters);
  // The launches that have returned since the last call, in the order they returned.
  std::vector<std::pair<long long, LaunchResult>> TakeFinished();
  // No more results and no more launches from the viewer's queue.
  void Close();

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace planora::ui
