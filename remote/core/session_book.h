#pragma once
// Who is logged in: the user's own page on the PC, whose session lives in
// memory only, and the paired devices, each with a session token that the
// server mints at every login and keeps only as a hash, the device's name
// and its last use. A device unused for 30 days is forgotten: each use
// renews its session, whose expiry every answer to it carries.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device_record.h"
#include "random_source.h"
#include "wall_clock.h"

namespace planora::remote {

inline constexpr std::chrono::milliseconds kDeviceSessionLifetime = std::chrono::days(30);
// A device's last use is moved on when it is at least this old, so that a
// busy device does not have the device file saved at every request.
inline constexpr std::chrono::milliseconds kLastUseStep = std::chrono::minutes(1);

// SHA-256 of a token's text: the system's (libcrypto, BCrypt) in the
// programs, so that these rules need nothing beyond the standard library.
using TokenHasher = std::function<TokenHash(std::string_view token)>;

struct Session {
  enum class Kind { kOwner, kDevice };
  Kind kind = Kind::kOwner;
  int deviceId = 0;        // a device's; 0 for the owner
  std::string deviceName;  // a device's; empty for the owner
  // A device's: its last use plus kDeviceSessionLifetime. None for the
  // owner's, which lasts while the server runs.
  std::optional<Instant> expires = std::nullopt;
};

struct Login {
  std::string token;  // for the Authorization header; the server keeps only its hash
  Session session;
};

class SessionBook {
 public:
  // `devices` as the device file holds them.
  SessionBook(WallClock& clock, RandomSource& random, TokenHasher hasher, std::vector<DeviceRecord> devices = {});

  // A new session of the user's own page, in memory only.
  Login OwnerLogin();
  // A new paired device named `deviceName`, with its first session.
  Login DeviceLogin(const std::string& deviceName);

  // The session whose token is `token`, its last use moved on; nothing for
  // an unknown token or a device unused for kDeviceSessionLifetime (which
  // it forgets). Every known token is compared, in constant time.
  std::optional<Session> Find(std::string_view token);

  // Ends the session of `token` (a device's is forgotten, as by Revoke):
  // whether there was one.
  bool End(std::string_view token);
  // Forgets the device `id`; its token opens nothing from now on.
  bool Revoke(int id);

  // The devices as the device file keeps them.
  const std::vector<DeviceRecord>& Devices() const { return devices_; }
  // Counts every change of Devices(): the program saves the device file when
  // it moved on.
  std::uint64_t DevicesRevision() const { return revision_; }

 private:
  std::string NewToken(TokenHash& hash);
  void ForgetExpired();

  WallClock& clock_;
  RandomSource& random_;
  TokenHasher hasher_;
  std::vector<DeviceRecord> devices_;
  std::vector<TokenHash> ownerTokens_;
  // Ids are not given twice while the server runs, so that a revocation
  // meant for a device just gone cannot hit one paired since.
  int nextId_ = 1;
  std::uint64_t revision_ = 0;
};

}  // namespace planora::remote
