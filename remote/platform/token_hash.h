#pragma once
// SHA-256 of a session token, from the system (OpenSSL's libcrypto on Linux,
// BCrypt on Windows): the hash that the device file keeps in place of the
// token.

#include <string_view>

#include "device_record.h"

namespace planora::remote {

// Throws "Cannot compute SHA-256" where the system fails.
TokenHash Sha256(std::string_view text);

}  // namespace planora::remote
