#pragma once
// A history kept in memory, for tests that look at the lines written.

#include <string>
#include <vector>

#include "history.h"

namespace planora::test {

class MemoryHistory final : public History {
 public:
  void Append(const std::string& line) noexcept override {
    try {
      lines.push_back(line);
    } catch (...) {
      // As a real history: a line that cannot be kept is skipped.
    }
  }

  std::vector<std::string> lines;
};

}  // namespace planora::test
