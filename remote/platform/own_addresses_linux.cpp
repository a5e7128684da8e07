/*
 * Walks the list that getifaddrs allocates; IpAddressOf drops entries that have no address or
 * another family, such as the packet entries of each link.
 */
#include "own_addresses.h"

#include <ifaddrs.h>

#include "socket_address.h"

namespace planora::remote {

std::vector<IpAddress> OwnAddresses() {
  std::vector<IpAddress> addresses;
  ifaddrs* all = nullptr;
  if (::getifaddrs(&all) != 0) return addresses;
  for (const ifaddrs* entry = all; entry != nullptr; entry = entry->ifa_next) {
    if (const std::optional<IpAddress> address = IpAddressOf(entry->ifa_addr)) addresses.push_back(*address);
  }
  ::freeifaddrs(all);
  return addresses;
}

}  // namespace planora::remote
