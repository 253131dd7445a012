// How a message shows text from its user: whatever the bytes, they stay on
// the message's line inside their quotes, and no terminal sees a control.

#include "QuotedText.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

using namespace std::string_view_literals;

TEST(QuotedTextTest, QuotesAndEscapesEveryByteThatIsNotPrintableAscii) {
  const struct {
    std::string_view text;
    std::string shown;
  } cases[] = {
      {""sv, "''"},
      {"NE=42, a b~"sv, "'NE=42, a b~'"},
      // The quote and the backslash cannot end the quotes or hide an escape.
      {"it's"sv, R"('it\'s')"},
      {R"(a\x41)"sv, R"('a\\x41')"},
      {"l1\nl2\r\t"sv, R"('l1\nl2\r\t')"},
      {"\0\x1B[31m\x7F"sv, R"('\x00\x1b[31m\x7f')"},
      // Every byte from 0x80 up, valid UTF-8 or not.
      {"\xC3\xA9\xFF"sv, R"('\xc3\xa9\xff')"},
  };
  for (const auto& c : cases) EXPECT_EQ(shared::quoted(c.text), c.shown);
}

TEST(QuotedTextTest, AppendsToTheMessage) {
  std::string message = "unknown option ";
  shared::appendQuoted(message, "--x\n");
  EXPECT_EQ(message, R"(unknown option '--x\n')");
}

}  // namespace
