/*
 * Feeds a table of header values through BearerToken and compares each result with the expected
 * token, or with none.
 */
#include "bearer_token.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace planora::remote {
namespace {

TEST(BearerTokenTest, TheTokenOfTheBearerSchemeAlone) {
  // The scheme matches in any letter case and blanks around the token are dropped, but a blank,
  // control or non-ASCII byte within it rejects the whole value.
  const struct {
    std::string header;
    // Empty when the header must be refused: "Bearer " gives nullopt, not an empty token.
    std::optional<std::string> token;
  } cases[] = {
      {"Bearer abc-_09", "abc-_09"},
      {"bearer abc", "abc"},
      {"BeArEr \t abc \t", "abc"},
      {" Bearer abc", "abc"},
      {"Bearer", std::nullopt},
      {"Bearer ", std::nullopt},
      {"Bearerabc", std::nullopt},
      {"Bearer a b", std::nullopt},
      {"Bearer a\x01", std::nullopt},
      {"Bearer a\x7f", std::nullopt},
      {"Bearer \xC3\xA9", std::nullopt},
      {"Basic abc", std::nullopt},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"planora_session=abc", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<std::string_view> token = BearerToken(c.header);
    EXPECT_EQ(token ? std::optional<std::string>(std::string(*token)) : std::nullopt, c.token) << c.header;
  }
}

}  // namespace
}  // namespace planora::remote
