// The user's single-copy lock as the command line holds it: a start that
// finds the lock held and no copy's folder in its session waits for the
// command instead of taking it for a copy in another session.

#include "user_instance_win32.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace planora {
namespace {

using namespace std::chrono_literals;

TEST(UserInstance, AStartWaitsForTheCommandLineThatHoldsTheLock) {
  // The command on a thread of its own: a mutex belongs to its owning thread.
  std::promise<void> held;
  std::promise<void> done;
  std::thread command([&] {
    UserInstanceLock lock;
    EXPECT_TRUE(lock.TryOwnForCommand(0ms));
    EXPECT_TRUE(lock.HeldByCommand());
    held.set_value();
    done.get_future().wait();
  });
  held.get_future().wait();
  // It saves and lets go well after a start would have decided otherwise.
  std::thread saving([&] {
    std::this_thread::sleep_for(1s);
    done.set_value();
  });

  UserInstanceLock start;
  const UserClaim claim = ClaimUserInstance(start, "C:\\work", 10s, [] { return false; });
  EXPECT_EQ(claim.outcome, UserClaim::Outcome::Runs);
  saving.join();
  command.join();
  EXPECT_FALSE(start.HeldByCommand());
}

}  // namespace
}  // namespace planora
