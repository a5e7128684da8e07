// The relay's thread: jobs run one at a time in the order given, on a thread
// other than the caller's, after what starts it; a bounded number wait; the rest are refused at
// once; at the end the job in hand finishes and the waiting ones are
// dropped unrun.
#include "relay_queue.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace planora::remote {
namespace {

// A gate that a job waits at until the test opens it: a hung planora.
struct Gate {
  std::promise<void> open;
  std::shared_future<void> opened = open.get_future().share();
};

TEST(RelayQueueTest, JobsRunInTurnOffTheCallersThreadAndTheirAnswersComeBack) {
  std::mutex mutex;
  std::vector<int> order;
  std::vector<int> statuses;
  std::promise<void> allDone;
  std::thread::id ranOn;
  std::thread::id startedOn;
  {
    RelayQueue queue(4, [&] {
      const std::lock_guard lock(mutex);
      startedOn = std::this_thread::get_id();
      order.push_back(-1);
    });
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(queue.TrySubmit(
          [&, i] {
            const std::lock_guard lock(mutex);
            order.push_back(i);
            ranOn = std::this_thread::get_id();
            if (i == 1) throw std::runtime_error("relay failed");
            return ApiResponse{200 + i, "", {}};
          },
          [&, i](ApiResponse answer) {
            const std::lock_guard lock(mutex);
            statuses.push_back(answer.status);
            if (i == 2) allDone.set_value();
          }));
    }
    allDone.get_future().wait();
  }
  EXPECT_EQ(order, (std::vector<int>{-1, 0, 1, 2}));  // what starts the thread first
  EXPECT_EQ(startedOn, ranOn);
  EXPECT_EQ(statuses, (std::vector<int>{200, 500, 202}));  // a job that throws answers 500
  EXPECT_NE(ranOn, std::this_thread::get_id());
}

TEST(RelayQueueTest, ABoundedNumberWaitsBehindAHungJobAndTheRestAreRefused) {
  Gate gate;
  std::promise<void> started;
  // What the waiting jobs' answers hold (a connection): dropped unrun, they
  // let the hung job go.
  struct OpensAsItGoes {
    Gate& gate;
    ~OpensAsItGoes() { gate.open.set_value(); }
  };
  auto held = std::make_shared<OpensAsItGoes>(gate);
  std::weak_ptr<OpensAsItGoes> watch = held;
  std::vector<int> answered;
  {
    RelayQueue queue(2);
    ASSERT_TRUE(queue.TrySubmit(
        [&] {
          started.set_value();
          gate.opened.wait();
          return ApiResponse{200, "", {}};
        },
        [&](ApiResponse answer) { answered.push_back(answer.status); }));
    started.get_future().wait();  // in hand, no longer waiting
    for (int i = 0; i < 2; ++i) {
      EXPECT_TRUE(queue.TrySubmit(
          [] {
            return ApiResponse{201, "", {}};
          },
          [&answered, held](ApiResponse answer) { answered.push_back(answer.status); }));
    }
    EXPECT_FALSE(queue.TrySubmit([] { return ApiResponse{202, "", {}}; }, [](ApiResponse) {}));
    EXPECT_EQ(held.use_count(), 3);
    held.reset();
    // The end comes while the job in hand hangs.
  }
  EXPECT_EQ(answered, (std::vector<int>{200}));
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace planora::remote
