#pragma once
// The message of the error that a step throws.

#include <functional>
#include <string>

namespace planora::test {

// The message of the runtime_error that `step` throws, or "(no failure)".
// Any other exception goes on to the test.
std::string FailureOf(const std::function<void()>& step);

}  // namespace planora::test
