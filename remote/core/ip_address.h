#pragma once
// Internet addresses and address ranges as the remote server compares them:
// read from text (the command line's --allow, the Host header) and held as
// bytes, as the socket gives them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace planora::remote {

struct IpAddress {
  enum class Family { kV4, kV6 };
  Family family = Family::kV4;
  // Network order; an IPv4 address fills the first four bytes, the rest stay zero.
  std::array<std::uint8_t, 16> bytes{};

  static IpAddress V4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d);
  static IpAddress V6(const std::array<std::uint8_t, 16>& bytes);

  // 4 or 16.
  int ByteCount() const { return family == Family::kV4 ? 4 : 16; }
  bool operator==(const IpAddress&) const = default;
};

// An IPv4 address in dotted-quad form (four decimal numbers without leading
// zeros, which some readers take for octal) or an IPv6 address in any of its
// textual forms (RFC 4291, a dotted quad at the end included; no zone index).
// Nothing else: no brackets, no port, no spaces.
std::optional<IpAddress> ParseIpAddress(std::string_view text);

// The address in its usual text: dotted quad, or the canonical IPv6 form of
// RFC 5952 (lower case, the longest run of zero groups shortened to "::").
std::string FormatIpAddress(const IpAddress& address);

// An IPv4-mapped IPv6 address (::ffff:a.b.c.d), as a dual-stack socket
// reports an IPv4 peer, as the IPv4 address it stands for; any other address
// unchanged. Every check takes the address through here first.
IpAddress Unmapped(const IpAddress& address);

// Whether the address is the PC's own loopback (127.0.0.0/8, ::1), as
// Unmapped sees it: a peer that can only be a program on this PC.
bool IsLoopback(const IpAddress& address);

// The addresses whose first `prefixBits` bits equal those of `base`.
struct AddressRange {
  IpAddress base;  // the bits after the prefix are zero
  int prefixBits = 0;

  bool Contains(const IpAddress& address) const;
  bool operator==(const AddressRange&) const = default;
};

// A range in CIDR form ("100.64.0.0/10", "fd00::/8") or a single address.
// Bits set after the prefix are cleared ("192.168.1.7/24" is 192.168.1.0/24);
// an IPv4-mapped IPv6 range of 96 bits or more is the IPv4 range it stands
// for. Throws std::invalid_argument naming the text when it is neither.
AddressRange ParseAddressRange(std::string_view text);

}  // namespace planora::remote
