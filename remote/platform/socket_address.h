#pragma once
// The address of an IPv4 or IPv6 socket address, as the system's calls give
// it (getifaddrs, getsockname, the IP Helper's adapters): one reading for
// every place that turns one into an IpAddress.

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "ip_address.h"

namespace planora::remote {

// None for a family other than AF_INET and AF_INET6, or no address at all.
inline std::optional<IpAddress> IpAddressOf(const sockaddr* address) {
  if (address == nullptr) return std::nullopt;
  if (address->sa_family == AF_INET) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&reinterpret_cast<const sockaddr_in*>(address)->sin_addr);
    return IpAddress::V4(bytes[0], bytes[1], bytes[2], bytes[3]);
  }
  if (address->sa_family == AF_INET6) {
    std::array<std::uint8_t, 16> bytes{};
    std::memcpy(bytes.data(), &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, bytes.size());
    return IpAddress::V6(bytes);
  }
  return std::nullopt;
}

}  // namespace planora::remote
