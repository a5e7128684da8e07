/*
 * Asks for the adapters of both families at once, then flattens each adapter's linked unicast
 * addresses into a single vector; a failed listing gives an empty one.
 */
#include "own_addresses.h"

// winsock2.h before windows.h, iphlpapi.h after both: in blocks of their
// own, which sorting keeps in this order.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <iphlpapi.h>

#include "socket_address.h"

namespace planora::remote {

std::vector<IpAddress> OwnAddresses() {
  std::vector<IpAddress> addresses;
  ULONG size = 16 * 1024;
  std::vector<unsigned char> buffer;
  ULONG result = ERROR_BUFFER_OVERFLOW;
  // When the buffer is too small, the call writes the size it needs into `size`, and the next turn
  // grows to it. Adapters can appear in between, hence a third try.
  for (int turn = 0; turn < 3 && result == ERROR_BUFFER_OVERFLOW; ++turn) {
    buffer.resize(size);
    result = GetAdaptersAddresses(AF_UNSPEC, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
                                  nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
  }
  if (result != NO_ERROR) return addresses;
  for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter != nullptr;
       adapter = adapter->Next) {
    for (auto* unicast = adapter->FirstUnicastAddress; unicast != nullptr; unicast = unicast->Next) {
      if (const std::optional<IpAddress> address = IpAddressOf(unicast->Address.lpSockaddr)) {
        addresses.push_back(*address);
      }
    }
  }
  return addresses;
}

}  // namespace planora::remote
