#pragma once
// The error boxes on their way to the user, in the order they were raised.
//
// WaitingBoxes is the window logic's: a box that opened on a window started
// minimised would stand alone on the desk, or behind other windows, long
// before the user looks at planora, so the boxes of such a start wait for
// that first look.
//
// BoxesInTurn is a front end's: a box opens only once the handler that raised
// it has ended (a modal box inside a handler would run the event loop inside
// it), and one at a time, since the timer and every other event run on while
// a box waits for the user; an error raised meanwhile gets its box after the
// open one.

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace planora {

class WaitingBoxes {
 public:
  // From now on, boxes wait for Seen.
  void WaitForFirstLook() { waiting_ = true; }
  // Whether `text` must wait (it is kept then).
  bool Keep(const std::string& text);
  // The user sees the window: the boxes that waited, in their order; from
  // now on none waits.
  std::vector<std::string> Seen();
  bool waiting() const { return waiting_; }
  // Whether a box waits for the first look.
  bool any() const { return !boxes_.empty(); }

 private:
  bool waiting_ = false;
  std::vector<std::string> boxes_;
};

class BoxesInTurn {
 public:
  // Keeps `text` for its turn; true when the front end must arrange for
  // OpenInTurn to run once the current handler has ended.
  bool Add(std::string text);
  // Opens every kept box with `open`, one after another, those added
  // meanwhile included; inside an `open` it does nothing (the open box's
  // loop goes on to them).
  void OpenInTurn(const std::function<void(const std::string& text)>& open);

 private:
  std::deque<std::string> pending_;
  bool queued_ = false;
  bool open_ = false;
};

}  // namespace planora
