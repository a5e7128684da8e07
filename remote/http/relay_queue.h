#pragma once
// The one thread on which planora-remote asks the running planora. A relay
// call may wait seconds (a hung planora is given kAnswerPatience),
// so the network thread hands it here and goes on answering the others;
// the answer comes back through `done`, which posts it to the network
// thread. A bounded number of jobs wait: beyond them a request is refused
// at once, rather than held for a minute behind a hung planora.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "remote_api.h"

namespace planora::remote {

// How many requests may wait for the relay beyond the one that it answers.
inline constexpr std::size_t kRelayWaitingLimit = 8;

class RelayQueue {
 public:
  // `onStart` runs first on the queue's thread (the POSIX binding blocks
  // the signals there, so that they come to the network thread).
  explicit RelayQueue(std::size_t waitingLimit = kRelayWaitingLimit, std::function<void()> onStart = {});
  // Lets the job in hand finish, drops those that wait (their `done` is
  // destroyed here, unrun) and joins the thread.
  ~RelayQueue();
  RelayQueue(const RelayQueue&) = delete;
  RelayQueue& operator=(const RelayQueue&) = delete;

  // Queues `work`; once it ran, `done` gets its response, on the queue's
  // thread (so it only hands the response on). `work` that throws answers
  // 500. False, with nothing queued, when `waitingLimit` jobs already wait.
  bool TrySubmit(std::function<ApiResponse()> work, std::function<void(ApiResponse)> done);

 private:
  struct Job {
    std::function<ApiResponse()> work;
    std::function<void(ApiResponse)> done;
  };
  void Serve(const std::function<void()>& onStart);

  const std::size_t waitingLimit_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> waiting_;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once the rest is there
};

}  // namespace planora::remote
