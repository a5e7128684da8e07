#pragma once
// The addresses of this PC's interfaces, as a local program may bind any of
// them for the source of its connections (Linux: getifaddrs; Windows: the
// IP Helper's adapters).

#include <vector>

#include "ip_address.h"

namespace planora::remote {

// Every unicast address of every interface, loopback included; none when
// the system cannot list them.
std::vector<IpAddress> OwnAddresses();

}  // namespace planora::remote
