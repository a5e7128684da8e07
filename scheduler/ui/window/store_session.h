#pragma once
// The window's session with the store: whether start-up has made its access
// object, what the last load and save said of the schedule the window holds,
// the retry of a store that could not be read, and the pacing of the store's
// checkpoint after the ticks. The loads and saves themselves are the window's;
// this keeps what they leave behind and the rules that follow from it.

#include <memory>
#include <utility>

#include "store.h"

namespace planora {

class StoreSession {
 public:
  // Start-up made the store's access object: from then on the window loads
  // and saves.
  void Open(std::unique_ptr<Registry> registry) {
    registry_ = std::move(registry);
    started_ = true;
  }
  bool started() const { return started_; }
  // Null before start-up (or where it made none).
  Registry* registry() const { return registry_.get(); }

  // Whether the window holds a schedule that the user has seen whole: set by
  // a load that ran to its end and by every save that succeeded, cleared by a
  // load that failed. Only then may a session end save without asking.
  bool holdsWholeSchedule() const { return holdsWholeSchedule_; }
  // Whether the window holds a new schedule that no save has stored yet.
  bool newSchedule() const { return newSchedule_; }
  // Whether the last load met a store that is there but could not be read:
  // then only "Salva" writes the store.
  bool unread() const { return unread_; }

  // The user edited the schedule: a store that could not be read is no
  // longer tried again (the edit would be lost).
  void Edited() { editedSinceLoad_ = true; }
  void LoadBegins();
  // The store is there but could not be read: tried again in kRetrySeconds.
  void LoadUnreadable();
  // A load ran to its end; true when it found a new schedule for the first
  // time this run (said once).
  bool Loaded(bool fresh);
  void Saved();

  // Whether an unreadable store waits for a retry, nothing edited since.
  bool RetryWaits() const { return unread_ && !editedSinceLoad_; }
  // One second of that wait; true when the retry is due now.
  bool RetryDue();

  // After each tick: the store's put-off work. A viewer just launched is
  // still loading when the tick ends, and the checkpoint's disk sync would
  // slow its start: after a second with a launch, the checkpoint waits for
  // the first second without one, a minute at most.
  void AfterTick(bool launched);

 private:
  static constexpr int kRetrySeconds = 5;
  static constexpr int kCheckpointMaxWaits = 60;

  std::unique_ptr<Registry> registry_;
  bool started_ = false;
  bool holdsWholeSchedule_ = false;
  bool newSchedule_ = false;
  bool newScheduleSaid_ = false;
  bool unread_ = false;
  bool editedSinceLoad_ = false;
  int retryCountdown_ = 0;
  int checkpointWaits_ = 0;
};

}  // namespace planora
