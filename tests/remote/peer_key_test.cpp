#include "peer_key.h"

#include <gtest/gtest.h>

#include <string>

namespace planora::remote {
namespace {

IpAddress Address(const std::string& text) { return ParseIpAddress(text).value(); }

// Every per-peer rule counts by this key: a local program may bind any
// loopback address or the PC's own, and a device picks any address of its /64.
TEST(PeerKey, GroupsThePcItsAddressesAndEachIpv6Network) {
  const std::vector<IpAddress> own = {Address("192.168.1.20"), Address("fd00:1::20")};
  struct Case {
    std::string peer;
    std::string key;
  };
  const Case cases[] = {
      {"127.0.0.1", "this PC"},
      {"127.45.6.7", "this PC"},
      {"::1", "this PC"},
      {"::ffff:127.0.0.9", "this PC"},
      {"192.168.1.20", "this PC"},
      {"::ffff:192.168.1.20", "this PC"},
      {"fd00:1::20", "this PC"},
      {"192.168.1.30", "192.168.1.30"},
      {"::ffff:192.168.1.30", "192.168.1.30"},
      {"fd00:1::21", "fd00:1::/64"},
      {"fd00:1:0:0:ffff:ffff:ffff:ffff", "fd00:1::/64"},
      {"fd00:1:0:1::21", "fd00:1:0:1::/64"},
      {"fe80::1234", "fe80::/64"},
  };
  for (const Case& c : cases) EXPECT_EQ(PeerKey(Address(c.peer), own), c.key) << c.peer;
  EXPECT_EQ(PeerKey(Address("192.168.1.20"), {}), "192.168.1.20") << "only the addresses named are the PC's";
}

}  // namespace
}  // namespace planora::remote
