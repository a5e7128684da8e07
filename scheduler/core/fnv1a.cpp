/*
 * Hashes a text byte by byte and spells the result in hexadecimal.
 */
#include "fnv1a.h"

namespace planora {

std::uint64_t Fnv1a64(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;  // the offset basis
  for (const char c : text) {
    // Without the cast a negative char would sign-extend and flip the upper 56 bits too.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;  // the prime
  }
  return hash;
}

std::string Fnv1a64Hex(std::string_view text) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  const std::uint64_t hash = Fnv1a64(text);
  std::string digits(16, '0');
  // Fills from the right: i = 0 puts the lowest four bits in digits[15].
  for (std::size_t i = 0; i < digits.size(); ++i) digits[digits.size() - 1 - i] = kDigits[(hash >> (4 * i)) & 0xF];
  return digits;
}

}  // namespace planora
