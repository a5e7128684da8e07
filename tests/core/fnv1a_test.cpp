#include "fnv1a.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace planora {
namespace {

struct HashRow {
  std::string_view text;
  std::string_view hex;
};

// The published test values of 64-bit FNV-1a; the names of planora's socket
// folders and the tags of a phone's poll were made with them, so a change
// would lose a running copy and make every phone reload.
constexpr HashRow kHashes[] = {
    {"", "cbf29ce484222325"},
    {"a", "af63dc4c8601ec8c"},
    {"foobar", "85944171f73967e8"},
};

TEST(Fnv1aTest, KnownValues) {
  for (const HashRow& row : kHashes) EXPECT_EQ(Fnv1a64Hex(row.text), row.hex) << "'" << row.text << "'";
  EXPECT_EQ(Fnv1a64("a"), 0xaf63dc4c8601ec8cULL);
}

TEST(Fnv1aTest, BytesPastAsciiCountAsUnsigned) {
  // A signed char would sign-extend 0xFF into the xor and give another hash.
  std::uint64_t expected = 0xcbf29ce484222325ULL;
  expected ^= 0xFFu;
  expected *= 0x100000001b3ULL;
  EXPECT_EQ(Fnv1a64("\xFF"), expected);
  EXPECT_EQ(Fnv1a64(std::string("\0", 1)), 0xcbf29ce484222325ULL * 0x100000001b3ULL);
}

TEST(Fnv1aTest, HexKeepsLeadingZeros) {
  // Sixteen digits always: find a text whose hash has a zero top digit.
  std::string text;
  for (int i = 0; (Fnv1a64(text) >> 60) != 0; ++i) text = std::to_string(i);
  const std::string hex = Fnv1a64Hex(text);
  ASSERT_EQ(hex.size(), 16u);
  EXPECT_EQ(hex[0], '0');
  EXPECT_EQ(std::stoull(hex, nullptr, 16), Fnv1a64(text));
}

}  // namespace
}  // namespace planora
