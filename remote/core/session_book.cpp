#include "session_book.h"

#include <algorithm>
#include <string_view>

#include "secret_text.h"

namespace planora::remote {
namespace {

// In constant time, as ConstantTimeEqual.
bool SameHash(const TokenHash& a, const TokenHash& b) {
  const auto text = [](const TokenHash& hash) {
    return std::string_view(reinterpret_cast<const char*>(hash.data()), hash.size());
  };
  return ConstantTimeEqual(text(a), text(b));
}

Instant ExpiryOf(const DeviceRecord& device) { return device.lastUse + kDeviceSessionLifetime; }

}  // namespace

SessionBook::SessionBook(WallClock& clock, RandomSource& random, TokenHasher hasher, std::vector<DeviceRecord> devices)
    : clock_(clock), random_(random), hasher_(std::move(hasher)), devices_(std::move(devices)) {
  for (const DeviceRecord& known : devices_) nextId_ = std::max(nextId_, known.id + 1);
}

std::string SessionBook::NewToken(TokenHash& hash) {
  std::string token = NewSecretText(random_);
  hash = hasher_(token);
  return token;
}

Login SessionBook::OwnerLogin() {
  TokenHash hash{};
  std::string token = NewToken(hash);
  ownerTokens_.push_back(hash);
  return {std::move(token), Session{}};
}

Login SessionBook::DeviceLogin(const std::string& deviceName) {
  ForgetExpired();
  DeviceRecord device;
  device.id = nextId_++;
  device.name = deviceName;
  std::string token = NewToken(device.tokenHash);
  device.paired = device.lastUse = clock_.Now();
  devices_.push_back(device);
  ++revision_;
  return {std::move(token), Session{Session::Kind::kDevice, device.id, device.name, ExpiryOf(device)}};
}

void SessionBook::ForgetExpired() {
  const Instant now = clock_.Now();
  const auto removed = std::erase_if(
      devices_, [&](const DeviceRecord& device) { return now - device.lastUse >= kDeviceSessionLifetime; });
  if (removed > 0) ++revision_;
}

std::optional<Session> SessionBook::Find(std::string_view token) {
  ForgetExpired();
  const TokenHash hash = hasher_(token);
  // No early exit: the time taken tells nothing of which token matched.
  bool owner = false;
  DeviceRecord* match = nullptr;
  for (const TokenHash& known : ownerTokens_) owner = SameHash(known, hash) | owner;
  for (DeviceRecord& device : devices_) {
    if (SameHash(device.tokenHash, hash)) match = &device;
  }
  if (owner) return Session{};
  if (!match) return std::nullopt;
  const Instant now = clock_.Now();
  if (now - match->lastUse >= kLastUseStep) {
    match->lastUse = now;
    ++revision_;
  }
  return Session{Session::Kind::kDevice, match->id, match->name, ExpiryOf(*match)};
}

bool SessionBook::End(std::string_view token) {
  const auto session = Find(token);
  if (!session) return false;
  if (session->kind == Session::Kind::kDevice) return Revoke(session->deviceId);
  const TokenHash hash = hasher_(token);
  std::erase_if(ownerTokens_, [&](const TokenHash& known) { return SameHash(known, hash); });
  return true;
}

bool SessionBook::Revoke(int id) {
  const auto removed = std::erase_if(devices_, [&](const DeviceRecord& device) { return device.id == id; });
  if (removed == 0) return false;
  ++revision_;
  return true;
}

}  // namespace planora::remote
