// The default trace's text handling on its own: the record header at fixed
// instants, and the renderer's conversions that a record body seldom shows.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "TraceFormat.h"

namespace {

namespace trace_format = vORNcommon::trace_format;

std::string render(const wchar_t* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string text = trace_format::renderBody(format, args);
  va_end(args);
  return text;
}

std::string headerAt(std::int64_t microsSinceEpoch) {
  const std::chrono::system_clock::time_point when(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::microseconds(microsSinceEpoch)));
  std::string line = "prefix|";
  trace_format::appendRecordHeader(line, when, 5, 1, 4242);
  return line;
}

// Leap days, the days around them, centuries that are and are not leap
// years, and instants before 1970, which count down from the epoch.
TEST(TraceHeaderTest, CalendarDateAndTimeOfFixedInstants) {
  const struct {
    std::int64_t micros;  // since 1970-01-01T00:00:00Z
    const char* stamp;
  } cases[] = {
      {0, "1970-01-01T00:00:00.000000Z"},
      {-1, "1969-12-31T23:59:59.999999Z"},
      {-86400000000, "1969-12-31T00:00:00.000000Z"},
      {-310476303999999, "1960-02-29T12:34:56.000001Z"},
      {-2203891200000001, "1900-02-28T23:59:59.999999Z"},
      {-2203891200000000, "1900-03-01T00:00:00.000000Z"},
      {-8515238400000000, "1700-03-01T00:00:00.000000Z"},
      {951782400000000, "2000-02-29T00:00:00.000000Z"},
      {1706745599999999, "2024-01-31T23:59:59.999999Z"},
      {1709251199999999, "2024-02-29T23:59:59.999999Z"},
      {1709251200000000, "2024-03-01T00:00:00.000000Z"},
      {2147483648000000, "2038-01-19T03:14:08.000000Z"},
      {4107499200000000, "2100-02-28T12:00:00.000000Z"},
      {4107542400000000, "2100-03-01T00:00:00.000000Z"},
      {9214646400000000, "2262-01-01T00:00:00.000000Z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(headerAt(c.micros), std::string("prefix|") + c.stamp + " L5 M1 T4242 ")
        << c.micros << " us";
  }
}

// A precision of %ls counts characters, not bytes of their UTF-8, and the
// width counts characters too.
TEST(TraceRenderTest, WideStringPrecisionCountsCharacters) {
  const wchar_t* const ete = L"\u00E9t\u00E9";  // two bytes, one, two
  const struct {
    std::string rendered;
    std::string expected;
  } cases[] = {
      {render(L"[%.0ls]", ete), "[]"},
      {render(L"[%.1ls]", ete), "[\xC3\xA9]"},
      {render(L"[%.2ls]", ete), "[\xC3\xA9t]"},
      {render(L"[%.3ls]", ete), "[\xC3\xA9t\xC3\xA9]"},
      {render(L"[%.9ls]", ete), "[\xC3\xA9t\xC3\xA9]"},
      {render(L"[%4.1ls]", ete), "[   \xC3\xA9]"},
      {render(L"[%-4.2ls]", ete), "[\xC3\xA9t  ]"},
      {render(L"[%.1ls]", L"\U0001F600!"), "[\xF0\x9F\x98\x80]"},  // one character, also in UTF-16
      {render(L"[%.3ls]", static_cast<const wchar_t*>(nullptr)), "[(nu]"},
      {render(L"[%.2ls|%d]", ete, 7), "[\xC3\xA9t|7]"},  // the next argument is still read
  };
  for (const auto& c : cases) EXPECT_EQ(c.rendered, c.expected);
}

// A precision of 0 is one, not its absence, and a narrow string with a
// precision is read no further than it; "%%" takes nothing between its two
// signs, and the rest of a format that is not supported is written as it is.
TEST(TraceRenderTest, PrecisionZeroAndPercentSigns) {
  const char unterminated[3] = {'a', 'b', 'c'};
  const struct {
    std::string rendered;
    std::string expected;
  } cases[] = {
      {render(L"[%.0s|%d]", "abc", 7), "[|7]"},
      {render(L"[%.0s]", static_cast<const char*>(nullptr)), "[]"},
      {render(L"[%3.0s]", "abc"), "[   ]"},
      {render(L"[%.2s]", unterminated), "[ab]"},
      {render(L"[%%|%d]", 7), "[%|7]"},
      {render(L"[%5%|%d]", 7), "[%5%|%d]"},
      {render(L"[%-%]"), "[%-%]"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.rendered, c.expected);
}

// A surrogate outside a pair in %ls has no UTF-8 and becomes U+FFFD, both
// halves and at either end; where wide text is UTF-16, a pair is the one
// character it encodes, the last pair (DBFF DFFF) too.
TEST(TraceRenderTest, WideStringSurrogatesOutsideAPairBecomeReplacementCharacters) {
  const std::string replacement = "\xEF\xBF\xBD";
  const auto wide = [](std::initializer_list<unsigned> units) {
    std::wstring text;
    for (const unsigned unit : units) text += static_cast<wchar_t>(unit);
    return text;
  };
  const struct {
    std::wstring text;
    std::string expected;
  } cases[] = {
      {wide({'a', 0xDFFF, 'b'}), "a" + replacement + "b"},
      {wide({0xDFFF}), replacement},
      {wide({'a', 0xD800}), "a" + replacement},
      {wide({0xDFFF, 0xD800}), replacement + replacement},  // the wrong order is no pair
      {wide({0xDBFF, 0xDFFF}),
       sizeof(wchar_t) == 2 ? std::string("\xF4\x8F\xBF\xBF") : replacement + replacement},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(render(L"[%ls]", c.text.c_str()), "[" + c.expected + "]")
        << ::testing::PrintToString(c.expected);
  }
}

}  // namespace
