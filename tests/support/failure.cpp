#include "failure.h"

#include <stdexcept>

namespace planora::test {

std::string FailureOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "(no failure)";
}

}  // namespace planora::test
