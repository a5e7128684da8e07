#include "ip_address.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <vector>

namespace planora::remote {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A decimal number from 0 to `limit` with no sign and no leading zero.
std::optional<int> SmallDecimal(std::string_view text, int limit) {
  if (text.empty() || text.size() > 3 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > limit) return std::nullopt;
  return value;
}

std::optional<std::array<std::uint8_t, 4>> ParseDottedQuad(std::string_view text) {
  std::array<std::uint8_t, 4> bytes{};
  for (int part = 0; part < 4; ++part) {
    const std::size_t dot = text.find('.');
    const bool last = part == 3;
    if (last != (dot == std::string_view::npos)) return std::nullopt;
    const auto value = SmallDecimal(text.substr(0, dot), 255);
    if (!value) return std::nullopt;
    bytes[part] = static_cast<std::uint8_t>(*value);
    if (!last) text.remove_prefix(dot + 1);
  }
  return bytes;
}

// The 16-bit groups of one side of "::" (or of a whole address without it);
// a dotted quad may end the last side, and counts as two groups.
std::optional<std::vector<std::uint16_t>> ParseGroups(std::string_view text, bool mayEndInQuad) {
  std::vector<std::uint16_t> groups;
  if (text.empty()) return groups;
  while (true) {
    const std::size_t colon = text.find(':');
    const std::string_view group = text.substr(0, colon);
    if (colon == std::string_view::npos && mayEndInQuad && group.find('.') != std::string_view::npos) {
      const auto quad = ParseDottedQuad(group);
      if (!quad) return std::nullopt;
      groups.push_back(static_cast<std::uint16_t>((*quad)[0] << 8 | (*quad)[1]));
      groups.push_back(static_cast<std::uint16_t>((*quad)[2] << 8 | (*quad)[3]));
      return groups;
    }
    if (group.empty() || group.size() > 4) return std::nullopt;
    unsigned value = 0;
    for (char c : group) {
      const int digit = HexValue(c);
      if (digit < 0) return std::nullopt;
      value = value << 4 | static_cast<unsigned>(digit);
    }
    groups.push_back(static_cast<std::uint16_t>(value));
    if (colon == std::string_view::npos) return groups;
    text.remove_prefix(colon + 1);
  }
}

std::optional<IpAddress> ParseV6(std::string_view text) {
  const std::size_t gap = text.find("::");
  std::vector<std::uint16_t> groups;
  if (gap == std::string_view::npos) {
    auto all = ParseGroups(text, true);
    if (!all || all->size() != 8) return std::nullopt;
    groups = *all;
  } else {
    const std::string_view after = text.substr(gap + 2);
    if (after.find("::") != std::string_view::npos) return std::nullopt;
    auto head = ParseGroups(text.substr(0, gap), false);
    auto tail = ParseGroups(after, true);
    // "::" stands for at least one group of zeros.
    if (!head || !tail || head->size() + tail->size() > 7) return std::nullopt;
    groups = *head;
    groups.resize(8 - tail->size(), 0);
    groups.insert(groups.end(), tail->begin(), tail->end());
  }
  std::array<std::uint8_t, 16> bytes{};
  for (int i = 0; i < 8; ++i) {
    bytes[2 * i] = static_cast<std::uint8_t>(groups[i] >> 8);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(groups[i] & 0xff);
  }
  return IpAddress::V6(bytes);
}

IpAddress Masked(IpAddress address, int prefixBits) {
  for (int i = 0; i < address.ByteCount(); ++i) {
    const int keep = std::min(8, std::max(0, prefixBits - 8 * i));
    address.bytes[i] &= static_cast<std::uint8_t>(0xff00u >> keep);
  }
  return address;
}

}  // namespace

IpAddress IpAddress::V4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  IpAddress address;
  address.bytes[0] = a;
  address.bytes[1] = b;
  address.bytes[2] = c;
  address.bytes[3] = d;
  return address;
}

IpAddress IpAddress::V6(const std::array<std::uint8_t, 16>& bytes) {
  IpAddress address;
  address.family = Family::kV6;
  address.bytes = bytes;
  return address;
}

std::optional<IpAddress> ParseIpAddress(std::string_view text) {
  if (text.find(':') != std::string_view::npos) return ParseV6(text);
  const auto quad = ParseDottedQuad(text);
  if (!quad) return std::nullopt;
  return IpAddress::V4((*quad)[0], (*quad)[1], (*quad)[2], (*quad)[3]);
}

std::string FormatIpAddress(const IpAddress& address) {
  const auto& b = address.bytes;
  if (address.family == IpAddress::Family::kV4) {
    return std::to_string(b[0]) + '.' + std::to_string(b[1]) + '.' + std::to_string(b[2]) + '.' + std::to_string(b[3]);
  }
  std::array<unsigned, 8> groups{};
  for (int i = 0; i < 8; ++i) groups[i] = static_cast<unsigned>(b[2 * i] << 8 | b[2 * i + 1]);
  // The longest run of two or more zero groups, the first of equal ones.
  int bestStart = -1, bestLength = 1;
  for (int i = 0; i < 8;) {
    if (groups[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && groups[j] == 0) ++j;
    if (j - i > bestLength) bestStart = i, bestLength = j - i;
    i = j;
  }
  std::string text;
  for (int i = 0; i < 8; ++i) {
    if (i == bestStart) {
      text += "::";
      i += bestLength - 1;
      continue;
    }
    if (!text.empty() && text.back() != ':') text += ':';
    char digits[4];
    const auto end = std::to_chars(digits, digits + 4, groups[i], 16).ptr;
    text.append(digits, end);
  }
  return text;
}

IpAddress Unmapped(const IpAddress& address) {
  if (address.family != IpAddress::Family::kV6) return address;
  const auto& b = address.bytes;
  for (int i = 0; i < 10; ++i) {
    if (b[i] != 0) return address;
  }
  if (b[10] != 0xff || b[11] != 0xff) return address;
  return IpAddress::V4(b[12], b[13], b[14], b[15]);
}

bool AddressRange::Contains(const IpAddress& address) const {
  return address.family == base.family && Masked(address, prefixBits) == base;
}

AddressRange ParseAddressRange(std::string_view text) {
  const auto refuse = [&] {
    return std::invalid_argument("not an address range such as 100.64.0.0/10: \"" + std::string(text) + "\"");
  };
  const std::size_t slash = text.find('/');
  const auto address = ParseIpAddress(text.substr(0, slash));
  if (!address) throw refuse();
  const int fullBits = address->ByteCount() * 8;
  int prefixBits = fullBits;
  if (slash != std::string_view::npos) {
    const auto bits = SmallDecimal(text.substr(slash + 1), fullBits);
    if (!bits) throw refuse();
    prefixBits = *bits;
  }
  AddressRange range{Masked(*address, prefixBits), prefixBits};
  const IpAddress asV4 = Unmapped(range.base);
  if (asV4.family != range.base.family && prefixBits >= 96) range = {asV4, prefixBits - 96};
  return range;
}

bool IsLoopback(const IpAddress& address) {
  static const AddressRange v4 = ParseAddressRange("127.0.0.0/8");
  static const AddressRange v6 = ParseAddressRange("::1");
  const IpAddress unmapped = Unmapped(address);
  return v4.Contains(unmapped) || v6.Contains(unmapped);
}

}  // namespace planora::remote
