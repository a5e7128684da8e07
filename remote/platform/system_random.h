#pragma once
// Random bytes from the system's generator (getrandom(2) on Linux,
// BCryptGenRandom on Windows), for secrets, codes and tokens.

#include "random_source.h"

namespace planora::remote {

class SystemRandom final : public RandomSource {
 public:
  // Throws "Cannot read random bytes: <reason>" when the system gives none.
  void Fill(std::span<std::uint8_t> bytes) override;
};

}  // namespace planora::remote
