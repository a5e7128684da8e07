#pragma once
// Who a connection or a request comes from, as every per-peer limit counts
// it. Any local program may bind any loopback address (all of 127.0.0.0/8)
// or any of the PC's own addresses as its source, so all of them are one
// peer: the PC. A host elsewhere is its IPv4 address, or its IPv6 /64,
// since a device picks any address of its own /64 as it likes.

#include <span>
#include <string>
#include <string_view>

#include "ip_address.h"

namespace planora::remote {

// The key of the PC itself.
inline constexpr std::string_view kThisPcPeer = "this PC";

// "this PC" for a loopback peer or one of `ownAddresses` (the addresses of
// the PC's interfaces); otherwise the peer's address, or for IPv6 its /64
// ("2001:db8:1:2::/64"). An IPv4-mapped IPv6 peer counts as the IPv4 address
// it stands for.
std::string PeerKey(const IpAddress& peer, std::span<const IpAddress> ownAddresses);

}  // namespace planora::remote
