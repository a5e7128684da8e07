#include "peer_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace planora::remote {
namespace {

IpAddress Address(const std::string& text) { return ParseIpAddress(text).value(); }

// The PC's interfaces: a home address, a unique-local and a global IPv6 one.
const std::vector<IpAddress> kOwn = {Address("192.168.1.20"), Address("fd00:1:2:3::20"), Address("2001:db8:aa:bb::20")};

struct KeyCase {
  std::string peer;
  std::string key;
};

const KeyCase kKeyCases[] = {
    // Every loopback address, of either family, and each own address: the PC.
    {"127.0.0.1", "this PC"},
    {"127.0.0.2", "this PC"},
    {"127.255.255.254", "this PC"},
    {"::1", "this PC"},
    {"::ffff:127.9.8.7", "this PC"},
    {"192.168.1.20", "this PC"},
    {"::ffff:192.168.1.20", "this PC"},
    {"fd00:1:2:3::20", "this PC"},
    {"2001:db8:aa:bb::20", "this PC"},
    // Another host of the same networks is a peer of its own.
    {"192.168.1.21", "192.168.1.21"},
    {"::ffff:192.168.1.21", "192.168.1.21"},
    {"10.0.0.7", "10.0.0.7"},
    {"128.0.0.1", "128.0.0.1"},
    {"126.255.255.255", "126.255.255.255"},
    // IPv6 by its /64: the addresses a device may choose in its own /64 are
    // one peer, even in the PC's own /64 (another device's).
    {"fd00:1:2:3::21", "fd00:1:2:3::/64"},
    {"fd00:1:2:3:ffff:ffff:ffff:ffff", "fd00:1:2:3::/64"},
    {"fd00:1:2:4::20", "fd00:1:2:4::/64"},
    {"fe80::1234:5678", "fe80::/64"},
    {"2001:db8:aa:bb:1::1", "2001:db8:aa:bb::/64"},
    {"::2", "::/64"},
};

TEST(PeerKey, LoopbackAndTheOwnAddressesAreOnePeerAndOthersTheirAddressOrTheirSlash64) {
  for (const KeyCase& c : kKeyCases) EXPECT_EQ(PeerKey(Address(c.peer), kOwn), c.key) << c.peer;
}

TEST(PeerKey, WithoutOwnAddressesOnlyLoopbackIsThePc) {
  EXPECT_EQ(PeerKey(Address("127.3.4.5"), {}), "this PC");
  EXPECT_EQ(PeerKey(Address("192.168.1.20"), {}), "192.168.1.20");
  // An own address given as the dual-stack socket reports it counts too.
  const std::vector<IpAddress> mapped = {Address("::ffff:10.1.2.3")};
  EXPECT_EQ(PeerKey(Address("10.1.2.3"), mapped), "this PC");
}

}  // namespace
}  // namespace planora::remote
