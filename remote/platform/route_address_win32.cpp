#include "route_address.h"

// winsock2.h before windows.h, iphlpapi.h after both: in blocks of their
// own, which sorting keeps in this order.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <iphlpapi.h>

#include <cstring>
#include <vector>

#include "socket_address.h"

namespace planora::remote {

namespace {

// The first usable unicast address of `family` on the interface numbered
// `index`: not one that is on its way out (deprecated) or not yet checked.
std::optional<IpAddress> AddressOfInterface(ULONG family, DWORD index) {
  ULONG size = 16 * 1024;
  std::vector<unsigned char> buffer;
  ULONG result = ERROR_BUFFER_OVERFLOW;
  for (int turn = 0; turn < 3 && result == ERROR_BUFFER_OVERFLOW; ++turn) {
    buffer.resize(size);
    result = GetAdaptersAddresses(family, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
                                  nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
  }
  if (result != NO_ERROR) return std::nullopt;
  for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter != nullptr;
       adapter = adapter->Next) {
    const DWORD adapterIndex = family == AF_INET ? adapter->IfIndex : adapter->Ipv6IfIndex;
    if (adapterIndex != index) continue;
    for (auto* unicast = adapter->FirstUnicastAddress; unicast != nullptr; unicast = unicast->Next) {
      if (unicast->DadState != IpDadStatePreferred) continue;
      const std::optional<IpAddress> found = IpAddressOf(unicast->Address.lpSockaddr);
      if (!found || unicast->Address.lpSockaddr->sa_family != static_cast<int>(family)) continue;
      // A link-local address needs its zone, which a URL cannot carry well.
      if (family == AF_INET6 && found->bytes[0] == 0xfe && (found->bytes[1] & 0xc0) == 0x80) continue;
      return found;
    }
  }
  return std::nullopt;
}

// The interface that a packet to `remote` would leave by.
std::optional<IpAddress> SourceTowards(sockaddr* remote, ULONG family) {
  DWORD index = 0;
  if (GetBestInterfaceEx(remote, &index) != NO_ERROR) return std::nullopt;
  return AddressOfInterface(family, index);
}

}  // namespace

std::optional<IpAddress> DefaultRouteAddress() {
  // Documentation addresses (RFC 5737, RFC 3849): routed by the default
  // route like any address outside the home network.
  sockaddr_in v4{};
  v4.sin_family = AF_INET;
  v4.sin_addr.s_addr = htonl(0xC0000201);  // 192.0.2.1
  if (auto address = SourceTowards(reinterpret_cast<sockaddr*>(&v4), AF_INET)) return address;
  sockaddr_in6 v6{};
  v6.sin6_family = AF_INET6;
  const std::uint8_t documentation[16] = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  std::memcpy(&v6.sin6_addr, documentation, sizeof documentation);
  return SourceTowards(reinterpret_cast<sockaddr*>(&v6), AF_INET6);
}

}  // namespace planora::remote
