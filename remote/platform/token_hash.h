#pragma once
// SHA-256 of a session token, from OpenSSL's libcrypto: the hash that the
// device file keeps in place of the token.

#include <string_view>

#include "device_record.h"

namespace planora::remote {

// Throws "Cannot compute SHA-256" where libcrypto fails.
TokenHash Sha256(std::string_view text);

}  // namespace planora::remote
