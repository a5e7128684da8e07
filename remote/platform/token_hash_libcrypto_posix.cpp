#include "token_hash.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace planora::remote {

TokenHash Sha256(std::string_view text) {
  TokenHash hash{};
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), hash.data(), &length, EVP_sha256(), nullptr) != 1 || length != hash.size()) {
    throw std::runtime_error("Cannot compute SHA-256");
  }
  return hash;
}

}  // namespace planora::remote
