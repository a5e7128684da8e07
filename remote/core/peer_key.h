#pragma once
// The peer that every per-peer rule counts by. A program on the PC may bind
// any loopback address (all of 127.0.0.0/8) or any of the PC's own
// addresses, so all of these are one peer, the PC; an IPv4 peer is its
// address; an IPv6 peer is its /64, since a device picks any address in its
// own /64 network.

#include <string>
#include <string_view>
#include <vector>

#include "ip_address.h"

namespace planora::remote {

// The key of the PC itself.
inline constexpr std::string_view kThisPcPeer = "this PC";

// The text that names `peer`'s group: kThisPcPeer for loopback and for any of
// `ownAddresses` (the PC's interface addresses), the address for IPv4, the
// /64 ("fd00:1::/64") for IPv6. An IPv4-mapped IPv6 address is its IPv4 one.
std::string PeerKey(const IpAddress& peer, const std::vector<IpAddress>& ownAddresses);

}  // namespace planora::remote
