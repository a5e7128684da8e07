#include "system_random.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace planora::remote {

void SystemRandom::Fill(std::span<std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // BCryptGenRandom takes a ULONG count: a longer request goes in turns.
    const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(bytes.size() - done, 1U << 20));
    const NTSTATUS status = BCryptGenRandom(nullptr, bytes.data() + done, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status < 0) {
      throw std::runtime_error("Cannot read random bytes: BCryptGenRandom failed with status " +
                               std::to_string(static_cast<unsigned long>(status)));
    }
    done += chunk;
  }
}

}  // namespace planora::remote
