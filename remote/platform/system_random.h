#pragma once
// Random bytes from the kernel's generator (getrandom(2)), for secrets,
// codes and tokens.

#include "random_source.h"

namespace planora::remote {

class SystemRandom final : public RandomSource {
 public:
  // Throws "Cannot read random bytes: <reason>" when the kernel gives none.
  void Fill(std::span<std::uint8_t> bytes) override;
};

}  // namespace planora::remote
