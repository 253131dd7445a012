// A record's text: its body rendered from the caller's wide format, the body
// escaped onto one line, and the record header.
//
// Rendering the body is printf's work, but no C library renders a wide
// format into UTF-8 whatever the locale: vswprintf reads %s and %ls through
// it and fails, in the C locale, at the first byte or character that is not
// ASCII. So the format is read here, and the C library's snprintf formats
// each integer and pointer conversion, handed over as a narrow directive of
// its own (no locale takes part in those). Written by hand is only what no
// library does: the format's own wide characters, %ls and %lc encoded as
// UTF-8 with widths and precisions in characters; %s and %c, whose bytes are
// copied as they are; and reading each argument as the type its directive
// names, which is also where rendering stops at a directive it cannot read.

#include "TraceFormat.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string_view>
#include <type_traits>

#include "Utf8.h"

namespace vORNcommon {
namespace trace_format {
namespace {

// Widths and precisions above this are treated as unsupported: no record
// needs them, and it bounds the scratch buffer of a numeric conversion.
constexpr int kMaxWidth = 512;

constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr char kNullText[] = "(null)";

// --- Wide text as UTF-8 -------------------------------------------------------

// A value that is no Unicode scalar value becomes U+FFFD.
void appendUtf8(std::string& out, char32_t c) {
  shared::appendUtf8(out, shared::isScalarValue(c) ? c : kReplacementCharacter);
}

// wchar_t is signed on some targets; a negative value must not pass for a
// small code point.
[[nodiscard]] char32_t codePointOf(wchar_t c) {
  return static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(c));
}

// Reads the character at `p` and moves past it. Where wchar_t has 16 bits
// (Windows), wide text is UTF-16 and a surrogate pair is one character; an
// unpaired surrogate stays a unit of its own, which appendUtf8 replaces.
[[nodiscard]] char32_t nextCodePoint(const wchar_t*& p) {
  const char32_t unit = codePointOf(*p++);
  if constexpr (sizeof(wchar_t) == 2) {
    if (const std::optional<char32_t> paired = shared::joinSurrogates(unit, codePointOf(*p))) {
      ++p;
      return *paired;
    }
  }
  return unit;
}

void appendUtf8(std::string& out, const wchar_t* text) {
  while (*text != L'\0') appendUtf8(out, nextCodePoint(text));
}

// --- Directives ---------------------------------------------------------------

enum class Length { kNone, kChar, kShort, kLong, kLongLong, kSize, kMax, kPtrdiff };

// Longest first, so that "hh" is not read as "h".
constexpr struct {
  std::wstring_view text;
  Length length;
} kLengthModifiers[] = {
    {L"hh", Length::kChar},   {L"h", Length::kShort}, {L"ll", Length::kLongLong},
    {L"l", Length::kLong},    {L"z", Length::kSize},  {L"j", Length::kMax},
    {L"t", Length::kPtrdiff},
};

// A conversion directive as written: "%" flags width "." precision length
// conversion.
struct Directive {
  const wchar_t* begin = nullptr;       // just after the '%'
  std::string flags;                    // narrowed: they are all ASCII
  const wchar_t* widthStart = nullptr;  // from the width to the conversion
  const wchar_t* end = nullptr;         // just after the conversion
  int width = -1;
  int precision = -1;
  Length length = Length::kNone;
  wchar_t conversion = L'\0';

  [[nodiscard]] bool has(char flag) const { return flags.find(flag) != std::string::npos; }
};

[[nodiscard]] bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Reads a decimal number of at most kMaxWidth. Returns null when it is larger.
[[nodiscard]] const wchar_t* parseBoundedNumber(const wchar_t* p, int& number) {
  number = 0;
  for (; isDigit(*p); ++p) {
    number = number * 10 + static_cast<int>(*p - L'0');
    if (number > kMaxWidth) return nullptr;
  }
  return p;
}

// The directive that follows a '%' at `p`, or nothing when its syntax is not
// one this renderer reads.
[[nodiscard]] std::optional<Directive> parseDirective(const wchar_t* p) {
  Directive directive;
  directive.begin = p;
  for (; *p != L'\0' && std::wcschr(L"-+ #0", *p) != nullptr; ++p) {
    directive.flags += static_cast<char>(*p);
  }
  directive.widthStart = p;
  if (isDigit(*p) && (p = parseBoundedNumber(p, directive.width)) == nullptr) return std::nullopt;
  if (*p == L'.' && (p = parseBoundedNumber(p + 1, directive.precision)) == nullptr) {
    return std::nullopt;
  }
  for (const auto& modifier : kLengthModifiers) {
    if (std::wcsncmp(p, modifier.text.data(), modifier.text.size()) == 0) {
      directive.length = modifier.length;
      p += modifier.text.size();
      break;
    }
  }
  if (*p == L'\0') return std::nullopt;
  directive.conversion = *p;
  directive.end = p + 1;
  return directive;
}

// The flags whose meaning C defines for a numeric conversion. The others are
// left out of the directive snprintf gets: with them its output is undefined.
[[nodiscard]] const char* definedFlags(wchar_t conversion) {
  switch (conversion) {
    case L'd':
    case L'i':
      return "-+ 0";
    case L'u':
      return "-0";
    case L'p':
      return "-";
    default:  // o x X
      return "-#0";
  }
}

// What a wint_t argument is passed as: int where wint_t is narrower (16 bits
// on Windows), since variadic arguments are promoted.
using PromotedWideChar = std::conditional_t<(sizeof(std::wint_t) < sizeof(int)), int, std::wint_t>;

// Renders a format against its arguments. Owns a copy of the argument list,
// so every conversion reads from the same one.
class BodyRenderer {
 public:
  explicit BodyRenderer(std::va_list args) { va_copy(args_, args); }
  ~BodyRenderer() { va_end(args_); }
  BodyRenderer(const BodyRenderer&) = delete;
  BodyRenderer& operator=(const BodyRenderer&) = delete;

  [[nodiscard]] std::string render(const wchar_t* format) {
    const wchar_t* p = format;
    while (*p != L'\0') {
      if (*p != L'%') {
        appendUtf8(out_, nextCodePoint(p));
        continue;
      }
      const std::optional<Directive> directive = parseDirective(p + 1);
      if (!directive || !convert(*directive)) {
        appendUtf8(out_, p);
        break;
      }
      p = directive->end;
    }
    return std::move(out_);
  }

 private:
  // Reads the argument of `directive` and appends its text. Returns false,
  // having read nothing, when the conversion is not supported.
  [[nodiscard]] bool convert(const Directive& directive) {
    const bool plain = directive.length == Length::kNone;
    const bool wide = directive.length == Length::kLong;
    switch (directive.conversion) {
      case L'd':
      case L'i':
        appendInteger<true>(directive);
        return true;
      case L'u':
      case L'o':
      case L'x':
      case L'X':
        appendInteger<false>(directive);
        return true;
      case L'p':
        if (!plain || directive.precision >= 0) return false;
        appendNumber(directive, va_arg(args_, void*));
        return true;
      case L'c':
        if (plain) {
          const char byte = static_cast<char>(va_arg(args_, int));
          appendPadded(directive, std::string_view(&byte, 1), 1);
          return true;
        }
        if (wide) {
          std::string encoded;
          appendUtf8(encoded, static_cast<char32_t>(
                                  static_cast<std::wint_t>(va_arg(args_, PromotedWideChar))));
          appendPadded(directive, encoded, 1);
          return true;
        }
        return false;
      case L's':
        if (plain) {
          appendNarrowString(directive, va_arg(args_, const char*));
          return true;
        }
        if (wide) {
          appendWideString(directive, va_arg(args_, const wchar_t*));
          return true;
        }
        return false;
      case L'%':
        // "%%" alone: a percent sign takes no flag, width, precision or length.
        if (directive.end != directive.begin + 1) return false;
        out_ += '%';
        return true;
      default:
        return false;
    }
  }

  // Reads an integer of the type that the directive's length names, signed
  // or unsigned, and appends it.
  template <bool kSigned>
  void appendInteger(const Directive& directive) {
    const auto read = [&](auto signedType) {
      using Signed = decltype(signedType);
      using Value = std::conditional_t<kSigned, Signed, std::make_unsigned_t<Signed>>;
      appendNumber(directive, va_arg(args_, Value));
    };
    switch (directive.length) {
      case Length::kNone:
      case Length::kChar:
      case Length::kShort:
        return read(int{});
      case Length::kLong:
        return read(long{});
      case Length::kLongLong:
        return read(static_cast<long long>(0));
      // size_t, intmax_t and ptrdiff_t are the same type on some platforms
      // only: the branches stay apart.
      // NOLINTNEXTLINE(bugprone-branch-clone)
      case Length::kSize:
        return read(std::make_signed_t<std::size_t>{});
      case Length::kMax:
        return read(std::intmax_t{});
      case Length::kPtrdiff:
        return read(std::ptrdiff_t{});
    }
  }

  // Formats `value` with the narrow snprintf: the directive as written, less
  // the flags that are undefined for its conversion.
  template <typename Value>
  void appendNumber(const Directive& directive, Value value) {
    std::string narrowFormat = "%";
    const char* const defined = definedFlags(directive.conversion);
    for (const char flag : directive.flags) {
      if (std::strchr(defined, flag) != nullptr) narrowFormat += flag;
    }
    // The width, precision, length and conversion: ASCII, as parsed.
    for (const wchar_t* c = directive.widthStart; c != directive.end; ++c) {
      narrowFormat += static_cast<char>(*c);
    }

    char buffer[2 * kMaxWidth + 64];
    // The format is the parsed directive, and `Value` is the type its
    // conversion and length read (appendInteger and %p choose it), so the two
    // agree; a format made at run time is one the compiler cannot check.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int length = std::snprintf(buffer, sizeof buffer, narrowFormat.c_str(), value);
#pragma GCC diagnostic pop
    if (length > 0) {
      out_.append(buffer, std::min(static_cast<std::size_t>(length), sizeof buffer - 1));
    }
  }

  void appendNarrowString(const Directive& directive, const char* text) {
    if (text == nullptr) text = kNullText;
    // With a precision the argument need not be NUL-terminated.
    const std::size_t size = directive.precision >= 0
                                 ? strnlen(text, static_cast<std::size_t>(directive.precision))
                                 : std::strlen(text);
    appendPadded(directive, std::string_view(text, size), size);
  }

  void appendWideString(const Directive& directive, const wchar_t* text) {
    std::string encoded;
    std::size_t characters = 0;
    if (text == nullptr) {
      encoded = kNullText;
      characters = encoded.size();
      if (directive.precision >= 0) {
        characters = std::min(characters, static_cast<std::size_t>(directive.precision));
        encoded.resize(characters);
      }
    } else {
      for (; *text != L'\0'; ++characters) {
        if (directive.precision >= 0 && characters == static_cast<std::size_t>(directive.precision))
          break;
        appendUtf8(encoded, nextCodePoint(text));
      }
    }
    appendPadded(directive, encoded, characters);
  }

  // Appends `text`, padded with blanks to the directive's width; `units` is the
  // size of `text` as the width counts it.
  void appendPadded(const Directive& directive, std::string_view text, std::size_t units) {
    const std::size_t width = directive.width > 0 ? static_cast<std::size_t>(directive.width) : 0;
    const std::size_t padding = width > units ? width - units : 0;
    if (directive.has('-')) {
      out_.append(text);
      out_.append(padding, ' ');
    } else {
      out_.append(padding, ' ');
      out_.append(text);
    }
  }

  std::va_list args_;
  std::string out_;
};

// --- Records ------------------------------------------------------------------

// Whether `c` is a character that common readers take as a line break
// although it is no control byte: a C1 control (U+0080..U+009F, NEL among
// them), LINE SEPARATOR or PARAGRAPH SEPARATOR.
[[nodiscard]] bool breaksLines(char32_t c) {
  return (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

struct CivilDate {
  std::int64_t year;
  unsigned month;  // 1..12
  unsigned day;    // 1..31
};

// The proleptic Gregorian date `days` days after 1970-01-01 (Howard Hinnant's
// civil_from_days: 400-year eras of 146097 days, years starting in March).
[[nodiscard]] CivilDate civilDateOf(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;  // 0 is March
  const unsigned day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
  const unsigned month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
  const std::int64_t year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2);
  return {year, month, day};
}

void appendEscape(std::string& line, unsigned char byte) {
  switch (byte) {
    case '\n':
      line += "\\n";
      return;
    case '\r':
      line += "\\r";
      return;
    case '\t':
      line += "\\t";
      return;
    case '\\':
      line += "\\\\";
      return;
    default: {
      constexpr char kHexDigits[] = "0123456789abcdef";
      const char escape[] = {'\\', 'x', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
      line.append(escape, sizeof escape);
      return;
    }
  }
}

}  // namespace

std::string renderBody(const wchar_t* format, std::va_list args) {
  if (format == nullptr) return {};
  return BodyRenderer(args).render(format);
}

void appendEscapedBody(std::string& line, std::string_view body) {
  // Bytes that pass through are appended in runs rather than one at a time.
  std::size_t runStart = 0;
  std::size_t i = 0;
  while (i < body.size()) {
    const auto byte = static_cast<unsigned char>(body[i]);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      ++i;
      continue;
    }
    // One byte is escaped, or every byte of a character that breaks lines.
    std::size_t escaped = 1;
    if (byte >= 0x80) {
      const shared::DecodedChar next = shared::decodeUtf8(body, i);
      if (next.valid && !breaksLines(next.character)) {
        i += next.length;
        continue;
      }
      escaped = next.length;
    }
    line.append(body, runStart, i - runStart);
    for (const std::size_t end = i + escaped; i < end; ++i) {
      appendEscape(line, static_cast<unsigned char>(body[i]));
    }
    runStart = i;
  }
  line.append(body, runStart, i - runStart);
}

void appendRecordHeader(std::string& line, std::chrono::system_clock::time_point when, int level,
                        int module, long threadId) {
  using std::chrono::duration_cast;
  const auto sinceEpoch = duration_cast<std::chrono::microseconds>(when.time_since_epoch());
  // Floor division, so that instants before 1970 fall on the right day.
  constexpr std::int64_t kMicrosPerDay = std::int64_t{86400} * 1000000;
  std::int64_t days = sinceEpoch.count() / kMicrosPerDay;
  std::int64_t microsOfDay = sinceEpoch.count() % kMicrosPerDay;
  if (microsOfDay < 0) {
    microsOfDay += kMicrosPerDay;
    --days;
  }
  const CivilDate date = civilDateOf(days);
  const std::int64_t secondsOfDay = microsOfDay / 1000000;
  char header[192];
  const int length =
      std::snprintf(header, sizeof header, "%04lld-%02u-%02uT%02d:%02d:%02d.%06ldZ L%d M%d T%ld ",
                    static_cast<long long>(date.year), date.month, date.day,
                    static_cast<int>(secondsOfDay / 3600), static_cast<int>(secondsOfDay / 60 % 60),
                    static_cast<int>(secondsOfDay % 60), static_cast<long>(microsOfDay % 1000000),
                    level, module, threadId);
  if (length > 0) {
    line.append(header, std::min(static_cast<std::size_t>(length), sizeof header - 1));
  }
}

}  // namespace trace_format
}  // namespace vORNcommon
