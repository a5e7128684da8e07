#include "peer_key.h"

#include <algorithm>

namespace planora::remote {

std::string PeerKey(const IpAddress& peer, std::span<const IpAddress> ownAddresses) {
  const IpAddress address = Unmapped(peer);
  const auto same = [&](const IpAddress& own) { return Unmapped(own) == address; };
  if (IsLoopback(address) || std::ranges::any_of(ownAddresses, same)) return std::string(kThisPcPeer);
  if (address.family == IpAddress::Family::kV4) return FormatIpAddress(address);
  IpAddress network = address;
  std::fill(network.bytes.begin() + 8, network.bytes.end(), std::uint8_t{0});
  return FormatIpAddress(network) + "/64";
}

}  // namespace planora::remote
