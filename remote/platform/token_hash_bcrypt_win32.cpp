#include "token_hash.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <bcrypt.h>

#include <limits>
#include <stdexcept>

namespace planora::remote {

namespace {

[[noreturn]] void Failed() { throw std::runtime_error("Cannot compute SHA-256"); }

// The algorithm's provider, opened once: each request hashes the token
// that it presents.
BCRYPT_ALG_HANDLE Sha256Provider() {
  static const BCRYPT_ALG_HANDLE provider = [] {
    BCRYPT_ALG_HANDLE handle = nullptr;
    if (BCryptOpenAlgorithmProvider(&handle, BCRYPT_SHA256_ALGORITHM, nullptr, 0) < 0) return BCRYPT_ALG_HANDLE{};
    return handle;
  }();
  if (provider == nullptr) Failed();
  return provider;
}

}  // namespace

TokenHash Sha256(std::string_view text) {
  if (text.size() > std::numeric_limits<ULONG>::max()) Failed();
  TokenHash hash{};
  BCRYPT_HASH_HANDLE state = nullptr;
  if (BCryptCreateHash(Sha256Provider(), &state, nullptr, 0, nullptr, 0, 0) < 0) Failed();
  // BCryptHashData takes a non-const pointer but only reads.
  auto* bytes = reinterpret_cast<PUCHAR>(const_cast<char*>(text.data()));
  const bool hashed = BCryptHashData(state, bytes, static_cast<ULONG>(text.size()), 0) >= 0 &&
                      BCryptFinishHash(state, hash.data(), static_cast<ULONG>(hash.size()), 0) >= 0;
  BCryptDestroyHash(state);
  if (!hashed) Failed();
  return hash;
}

}  // namespace planora::remote
