#ifndef VORN_PLATFORM_DEFAULT_TRACE_FORMAT_H_
#define VORN_PLATFORM_DEFAULT_TRACE_FORMAT_H_

// Text handling of the default trace service: rendering a record body from a
// wide printf-style format, escaping a body so that it stays on one line, and
// the record header. Pure functions of their arguments, with no dependency
// beyond the standard library and the header-only helpers of shared/, so a
// test or a fuzz target can compile this file alone. Not exported from the
// library.

#include <chrono>
#include <cstdarg>
#include <string>
#include <string_view>

namespace vORNcommon {
namespace trace_format {

// Renders `format` with `args` into UTF-8 bytes.
//
// Literal wide characters are encoded as UTF-8 (a value that is no Unicode
// scalar value becomes U+FFFD). Conversions, with the flags "-+ #0", a
// decimal width and precision (no `*`), and the length modifiers hh h l ll z
// j t where they apply:
//   %d %i %u %o %x %X  integers, as printf renders them
//   %c                 an int whose low byte is copied as is
//   %lc                a wint_t, encoded as UTF-8
//   %s                 a narrow `const char*` whose bytes are copied as they
//                      are, whatever the locale; null renders as "(null)"
//   %ls                a `const wchar_t*`, encoded as UTF-8; null as "(null)"
//   %p                 a pointer
//   %%                 a percent sign
// Width and precision count bytes for %s and %c, characters for %ls and %lc.
//
// Any other conversion (%f, %n, `*`, an unknown letter, a width above 512...)
// cannot be told apart from a caller's mistake and its argument type is
// unknown, so rendering stops there: the rest of the format, from that `%` on,
// is copied literally and no further argument is read.
//
// A null format renders as the empty string.
[[nodiscard]] std::string renderBody(const wchar_t* format, std::va_list args);

// Appends `body` to `line` so that no reader can see a line break in it:
// printable ASCII and valid multi-byte UTF-8 pass through; a backslash becomes
// "\\"; newline, carriage return and tab become "\n", "\r" and "\t"; any other
// control byte (below 0x20, and 0x7f) and each byte of an invalid UTF-8
// sequence (stray continuation bytes, truncated sequences, overlong forms,
// surrogates, values above U+10FFFF) becomes "\xNN" in lower-case hex. So
// does each byte of the characters that Unicode readers also break lines at:
// the C1 controls U+0080..U+009F (NEL, U+0085, among them), U+2028 LINE
// SEPARATOR and U+2029 PARAGRAPH SEPARATOR (NEL becomes "\xc2\x85").
void appendEscapedBody(std::string& line, std::string_view body);

// Appends the record header "2026-12-22T16:10:12.123456Z L5 M1 T4242 " (UTC
// time stamp with microseconds, level, module, kernel thread id, and the blank
// that separates the body) to `line`. The calendar is computed here rather
// than by gmtime, which is neither thread-safe nor the same on every system.
void appendRecordHeader(std::string& line, std::chrono::system_clock::time_point when, int level,
                        int module, long threadId);

}  // namespace trace_format
}  // namespace vORNcommon

#endif  // VORN_PLATFORM_DEFAULT_TRACE_FORMAT_H_
