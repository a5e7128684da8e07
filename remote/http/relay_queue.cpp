/*
 * Runs jobs one at a time, in the order they came, on a single thread: TrySubmit() appends to a
 * bounded deque and Serve() takes from its front. The mutex guards the deque and the stopping
 * flag, and is free while a job runs.
 */
#include "relay_queue.h"

#include <exception>
#include <utility>

namespace planora::remote {

RelayQueue::RelayQueue(std::size_t waitingLimit, std::function<void()> onStart)
    : waitingLimit_(waitingLimit), thread_([this, onStart = std::move(onStart)] { Serve(onStart); }) {}

RelayQueue::~RelayQueue() {
  std::deque<Job> dropped;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(waiting_);
  }
  // Here, on the caller's thread, with whatever the jobs hold, while the job
  // in hand may still run.
  dropped.clear();
  wake_.notify_one();
  thread_.join();
}

bool RelayQueue::TrySubmit(std::function<ApiResponse()> work, std::function<void(ApiResponse)> done) {
  {
    const std::lock_guard lock(mutex_);
    // The job in hand has left the deque already: at a limit of 8, one may run while 8 wait.
    if (stopping_ || waiting_.size() >= waitingLimit_) return false;
    waiting_.push_back({std::move(work), std::move(done)});
  }
  wake_.notify_one();
  return true;
}

void RelayQueue::Serve(const std::function<void()>& onStart) {
  if (onStart) onStart();
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      // Stopping wins over waiting jobs: none is begun once the flag is set.
      if (stopping_) return;
      job = std::move(waiting_.front());
      waiting_.pop_front();
    }
    ApiResponse response;
    try {
      response = job.work();
    } catch (const std::exception&) {
      response = {500, R"({"error":"The server failed"})", {}};
    }
    job.done(std::move(response));
  }
}

}  // namespace planora::remote
