#pragma once
// FNV-1a, 64 bits: a short tag of a text that stays the same across builds,
// machines and runs (std::hash promises none of that). It tells texts apart;
// it is no defence against a text made to collide.

#include <cstdint>
#include <string>
#include <string_view>

namespace planora {

std::uint64_t Fnv1a64(std::string_view text);

// The hash of `text` as 16 lower-case hexadecimal digits, leading zeros kept.
std::string Fnv1a64Hex(std::string_view text);

}  // namespace planora
