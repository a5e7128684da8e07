#pragma once
// The address that phones on the home network reach this PC at: that of the
// interface of the default route, as the system would choose it as the
// source of a packet to the internet (Linux: the kernel's route; Windows:
// the IP Helper's best interface). No packet is sent.

#include <optional>

#include "ip_address.h"

namespace planora::remote {

// None without a default route (IPv4 first, then IPv6).
std::optional<IpAddress> DefaultRouteAddress();

}  // namespace planora::remote
