/*
 * Two queues of error texts, both first in, first out: one hands over its whole backlog in a
 * single call, the other feeds texts singly to a callback during which Add and OpenInTurn may be
 * called again.
 */
#include "error_box_queue.h"

#include <utility>

namespace planora {

bool WaitingBoxes::Keep(const std::string& text) {
  if (!waiting_) return false;
  boxes_.push_back(text);
  return true;
}

std::vector<std::string> WaitingBoxes::Seen() {
  waiting_ = false;
  return std::exchange(boxes_, {});
}

bool BoxesInTurn::Add(std::string text) {
  pending_.push_back(std::move(text));
  if (queued_ || open_) return false;
  queued_ = true;
  return true;
}

void BoxesInTurn::OpenInTurn(const std::function<void(const std::string& text)>& open) {
  queued_ = false;
  if (open_) return;
  open_ = true;
  // Cleared however the box ends, so that a later error still gets its box.
  struct Closed {
    bool& open;
    ~Closed() { open = false; }
  } closed{open_};
  while (!pending_.empty()) {
    // Taken off the queue before open runs, because open may add texts behind it.
    const std::string text = std::move(pending_.front());
    pending_.pop_front();
    open(text);
  }
}

}  // namespace planora
