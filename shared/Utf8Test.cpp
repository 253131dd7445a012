// Unicode's rules for UTF-8 and UTF-16 pairs, at the edges where readers go
// wrong: overlong forms, encoded surrogates, sequences cut short, and the
// last code point and the first number past it.

#include "Utf8.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

using namespace std::string_view_literals;

TEST(Utf8Test, DecodesWellFormedSequencesAndRefusesEveryOtherByteAlone) {
  const struct {
    std::string_view bytes;
    bool valid;
    char32_t character;  // when valid
    std::size_t length;
  } cases[] = {
      {"A"sv, true, 0x41, 1},
      {"\0"sv, true, 0, 1},
      {"\xC2\x80"sv, true, 0x80, 2},
      {"\xDF\xBF"sv, true, 0x7FF, 2},
      {"\xE0\xA0\x80"sv, true, 0x800, 3},
      {"\xED\x9F\xBF"sv, true, 0xD7FF, 3},  // just below the surrogates
      {"\xEE\x80\x80"sv, true, 0xE000, 3},  // just above them
      {"\xEF\xBF\xBF"sv, true, 0xFFFF, 3},
      {"\xF0\x90\x80\x80"sv, true, 0x10000, 4},
      {"\xF4\x8F\xBF\xBF"sv, true, 0x10FFFF, 4},
      // Overlong forms, the longest of each length included.
      {"\xC0\x80"sv, false, 0, 1},
      {"\xC1\xBF"sv, false, 0, 1},
      {"\xE0\x80\x80"sv, false, 0, 1},
      {"\xE0\x9F\xBF"sv, false, 0, 1},
      {"\xF0\x80\x80\x80"sv, false, 0, 1},
      {"\xF0\x8F\xBF\xBF"sv, false, 0, 1},
      // Surrogates encoded in UTF-8, and a pair of them as CESU-8 writes it.
      {"\xED\xA0\x80"sv, false, 0, 1},
      {"\xED\xBF\xBF"sv, false, 0, 1},
      {"\xED\xA0\xBD\xED\xB8\x80"sv, false, 0, 1},
      // Past U+10FFFF, and lead bytes no sequence has.
      {"\xF4\x90\x80\x80"sv, false, 0, 1},
      {"\xF5\x80\x80\x80"sv, false, 0, 1},
      {"\xFF"sv, false, 0, 1},
      // Stray continuation bytes, and sequences cut short by the end or by
      // a byte that is no continuation.
      {"\x80"sv, false, 0, 1},
      {"\xBF\xBF"sv, false, 0, 1},
      {"\xC3"sv, false, 0, 1},
      {"\xE2\x82"sv, false, 0, 1},
      {"\xF0\x9F\x98"sv, false, 0, 1},
      {"\xE2\x82"
       "A"sv,
       false, 0, 1},
      {"\xF0\x9F\x98\xC3\xA9"sv, false, 0, 1},
  };
  for (const auto& c : cases) {
    const shared::DecodedChar decoded = shared::decodeUtf8(c.bytes, 0);
    const std::string shown = ::testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(decoded.valid, c.valid) << shown;
    EXPECT_EQ(decoded.length, c.length) << shown;
    if (c.valid) {
      EXPECT_EQ(decoded.character, c.character) << shown;
    }
  }
}

// A sequence is read from where the reader stands, and ends where the text
// does, not where the view's underlying bytes do.
TEST(Utf8Test, DecodesAtAnOffsetAndStopsAtTheEndOfTheText) {
  constexpr std::string_view kText = "a\xC3\xA9\xE2\x82\xAC";
  EXPECT_EQ(shared::decodeUtf8(kText, 1).character, U'\u00E9');
  EXPECT_EQ(shared::decodeUtf8(kText, 3).character, U'\u20AC');
  EXPECT_FALSE(shared::decodeUtf8(kText, 2).valid);  // inside the é
  EXPECT_FALSE(shared::decodeUtf8(kText.substr(0, 5), 3).valid);
}

// Every scalar value encodes to the sequence that decodes to it, in the
// fewest bytes, and the numbers that are none are told apart.
TEST(Utf8Test, EveryScalarValueRoundTrips) {
  std::size_t failures = 0;
  for (char32_t c = 0; c <= 0x110000; ++c) {
    EXPECT_EQ(shared::isScalarValue(c), c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF));
    if (!shared::isScalarValue(c)) continue;
    std::string encoded;
    shared::appendUtf8(encoded, c);
    const std::size_t shortest = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    const shared::DecodedChar decoded = shared::decodeUtf8(encoded, 0);
    if ((encoded.size() != shortest || !decoded.valid || decoded.character != c ||
         decoded.length != shortest) &&
        ++failures <= 10) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c);
    }
  }
  EXPECT_EQ(failures, 0u);
}

TEST(Utf8Test, AppendsToWhatIsThere) {
  std::string text = "x";
  shared::appendUtf8(text, 0x10FFFF);
  EXPECT_EQ(text, "x\xF4\x8F\xBF\xBF");
}

TEST(Utf8Test, JoinsAHighSurrogateAndALowOneAndNothingElse) {
  const struct {
    char32_t first;
    char32_t second;
    std::optional<char32_t> joined;
  } cases[] = {
      {0xD800, 0xDC00, 0x10000},
      {0xD83D, 0xDE00, 0x1F600},
      {0xDBFF, 0xDFFF, 0x10FFFF},
      // A lone high surrogate, before a character, the end of a string, or
      // another high one.
      {0xD800, U'a', std::nullopt},
      {0xDBFF, 0, std::nullopt},
      {0xD800, 0xDBFF, std::nullopt},
      // A lone low surrogate, and the two in the wrong order.
      {0xDC00, U'a', std::nullopt},
      {0xDFFF, 0xDC00, std::nullopt},
      {0xDC00, 0xD800, std::nullopt},
      // Characters next to the surrogates.
      {0xD7FF, 0xDC00, std::nullopt},
      {0xD800, 0xE000, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shared::joinSurrogates(c.first, c.second), c.joined)
        << std::hex << static_cast<unsigned>(c.first) << ' ' << static_cast<unsigned>(c.second);
  }
}

}  // namespace
