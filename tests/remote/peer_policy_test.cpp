/*
 * Checks which peer addresses PeerPolicy::Allows accepts, without opening a socket. Each row pairs
 * an address in text form with the expected answer; a loop parses the text through Address and
 * compares. One test runs the shared table against a policy built with no ranges, the other runs
 * its own rows against a policy given two extra ranges. The tests share only constant data, so
 * their order does not matter.
 */
#include "peer_policy.h"

#include <gtest/gtest.h>

#include <string>

namespace planora::remote {
namespace {

// value() throws when the text does not parse, so a mistyped row fails the test instead of passing
// as a refused peer.
IpAddress Address(const std::string& text) { return ParseIpAddress(text).value(); }

struct PeerCase {
  std::string peer;
  bool allowed;
};

// The home network and the PC itself, and the edges of each range.
const PeerCase kHomeCases[] = {
    {"127.0.0.1", true},
    {"127.255.255.255", true},
    {"126.255.255.255", false},
    {"128.0.0.0", false},
    {"10.0.0.0", true},
    {"10.255.255.255", true},
    {"11.0.0.0", false},
    {"9.255.255.255", false},
    {"172.16.0.0", true},
    {"172.31.255.255", true},
    {"172.15.255.255", false},
    {"172.32.0.0", false},
    {"192.168.0.0", true},
    {"192.168.255.255", true},
    {"192.167.255.255", false},
    {"192.169.0.0", false},
    {"169.254.0.1", true},
    {"169.254.255.255", true},
    {"169.253.255.255", false},
    {"169.255.0.0", false},
    {"::1", true},
    {"::", false},
    {"::2", false},
    {"fc00::", true},
    {"fd12:3456:789a::1", true},
    {"fdff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", true},
    {"fbff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", false},
    {"fe00::", false},
    {"fe80::1", true},
    {"febf:ffff:ffff:ffff:ffff:ffff:ffff:ffff", true},
    {"fec0::", false},
    // a dual-stack socket's IPv4 peers
    {"::ffff:127.0.0.1", true},
    {"::ffff:192.168.1.20", true},
    {"::ffff:172.31.0.1", true},
    {"::ffff:10.0.0.1", true},
    {"::ffff:169.254.1.1", true},
    {"::ffff:172.32.0.0", false},
    {"::ffff:0.0.0.0", false},
    {"::ffff:8.8.8.8", false},
    {"::ffff:203.0.113.7", false},
    {"::ffff:100.64.0.1", false},
    // neither mapped nor home: IPv4-compatible and NAT64 forms of home addresses
    {"::127.0.0.1", false},
    {"::192.168.1.20", false},
    {"64:ff9b::192.168.1.20", false},
    // the Internet, documentation ranges and a VPN mesh that nobody named
    {"203.0.113.0", false},
    {"203.0.113.7", false},
    {"203.0.113.255", false},
    {"8.8.8.8", false},
    {"100.64.0.1", false},
    {"100.127.255.254", false},
    {"0.0.0.0", false},
    {"255.255.255.255", false},
    {"224.0.0.1", false},
    {"2001:db8::1", false},
    {"2a00:1450:4001::1", false},
    {"ff02::1", false},
};

TEST(PeerPolicy, AnswersTheHomeNetworkAlone) {
  const PeerPolicy policy;
  // The address is streamed because a bare true/false mismatch would not tell which row failed;
  // EXPECT lets the remaining rows run.
  for (const PeerCase& c : kHomeCases) EXPECT_EQ(policy.Allows(Address(c.peer)), c.allowed) << c.peer;
}

TEST(PeerPolicy, AddsTheRangesThatTheUserNames) {
  const PeerPolicy policy({ParseAddressRange("100.64.0.0/10"), ParseAddressRange("2001:db8:1::/48")});
  const PeerCase cases[] = {
      {"100.64.0.0", true},      {"100.127.255.255", true}, {"::ffff:100.100.1.2", true},
      {"100.63.255.255", false}, {"100.128.0.0", false},    {"2001:db8:1:ffff::1", true},
      {"2001:db8:2::1", false},  {"203.0.113.7", false},    {"192.168.1.20", true},  // the home network still
  };
  for (const PeerCase& c : cases) EXPECT_EQ(policy.Allows(Address(c.peer)), c.allowed) << c.peer;
}

}  // namespace
}  // namespace planora::remote
