#pragma once
// Secrets as text, and their comparison in constant time: the secret of a
// pairing's QR code, the code to type instead, a session's token.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "random_source.h"

namespace planora::remote {

// The bytes of a secret or a token: 256 bits.
inline constexpr std::size_t kSecretBytes = 32;

// The letters of a typed code: digits and capitals without those read alike
// (0 and O, 1 and I). 32 of them, so that every letter takes five bits of a
// random byte and none is likelier than another.
inline constexpr std::string_view kCodeAlphabet = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
inline constexpr std::size_t kCodeLength = 8;

// `bytes` in base64url without padding (RFC 4648, section 5): the letters
// that a URL fragment and an Authorization header carry as they are.
std::string Base64Url(std::span<const std::uint8_t> bytes);

// A fresh secret of kSecretBytes random bytes, as base64url (43 letters).
std::string NewSecretText(RandomSource& random);

// A fresh code of kCodeLength letters of kCodeAlphabet.
std::string NewCode(RandomSource& random);

// A typed code as it is compared: capitals, without the spaces and dashes
// that a user types between groups of letters.
std::string NormalCode(std::string_view typed);

// Whether `a` equals `b`, taking the same time wherever they differ: the time
// depends on their lengths alone, which are no secret.
bool ConstantTimeEqual(std::string_view a, std::string_view b);

}  // namespace planora::remote
