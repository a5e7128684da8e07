#include "peer_key.h"

#include <algorithm>

namespace planora::remote {

std::string PeerKey(const IpAddress& peer, const std::vector<IpAddress>& ownAddresses) {
  static const AddressRange loopbackV4 = ParseAddressRange("127.0.0.0/8");
  static const AddressRange loopbackV6 = ParseAddressRange("::1");
  const IpAddress address = Unmapped(peer);
  const bool own = std::ranges::any_of(ownAddresses, [&](const IpAddress& mine) { return Unmapped(mine) == address; });
  if (own || loopbackV4.Contains(address) || loopbackV6.Contains(address)) return std::string(kThisPcPeer);
  if (address.family == IpAddress::Family::kV4) return FormatIpAddress(address);
  IpAddress network = address;
  std::fill(network.bytes.begin() + 8, network.bytes.end(), 0);
  return FormatIpAddress(network) + "/64";
}

}  // namespace planora::remote
