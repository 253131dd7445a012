#include "TraceFormat.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <type_traits>

#include "Utf8.h"

namespace vORNcommon {
namespace trace_format {
namespace {

// Widths and precisions above this are treated as unsupported: no record
// needs them, and it bounds the scratch buffer of a numeric conversion.
constexpr int kMaxWidth = 512;

constexpr std::uint32_t kReplacementCharacter = 0xFFFD;
constexpr char kNullText[] = "(null)";

// A value that is no Unicode scalar value becomes U+FFFD.
void appendUtf8(std::string& out, std::uint32_t codePoint) {
  if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    codePoint = kReplacementCharacter;
  }
  utf8::append(out, codePoint);
}

// wchar_t is signed on some targets; a negative value must not pass for a
// small code point.
[[nodiscard]] std::uint32_t codePointOf(wchar_t c) {
  return static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<wchar_t>>(c));
}

// Reads the character at `p` and moves past it. Where wchar_t has 16 bits
// (Windows), wide text is UTF-16 and a surrogate pair is one character; an
// unpaired surrogate stays a unit of its own, which appendUtf8 replaces.
[[nodiscard]] std::uint32_t nextCodePoint(const wchar_t*& p) {
  const std::uint32_t unit = codePointOf(*p++);
  if constexpr (sizeof(wchar_t) == 2) {
    const std::uint32_t next = codePointOf(*p);
    if (unit >= 0xD800 && unit <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
      ++p;
      return 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
    }
  }
  return unit;
}

void appendUtf8(std::string& out, const wchar_t* text) {
  while (*text != L'\0') appendUtf8(out, nextCodePoint(text));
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

// What a wint_t argument is passed as: int where wint_t is narrower (16 bits
// on Windows), since variadic arguments are promoted.
using PromotedWideChar = std::conditional_t<(sizeof(std::wint_t) < sizeof(int)), int, std::wint_t>;

enum class Length { kNone, kChar, kShort, kLong, kLongLong, kSize, kMax, kPtrdiff };

struct Directive {
  std::string flags;  // the flag characters, narrowed (they are all ASCII)
  int width = -1;
  int precision = -1;
  Length length = Length::kNone;
  wchar_t conversion = L'\0';

  [[nodiscard]] bool has(char flag) const { return flags.find(flag) != std::string::npos; }
};

[[nodiscard]] const char* lengthText(Length length) {
  switch (length) {
    case Length::kNone:
      return "";
    case Length::kChar:
      return "hh";
    case Length::kShort:
      return "h";
    case Length::kLong:
      return "l";
    case Length::kLongLong:
      return "ll";
    case Length::kSize:
      return "z";
    case Length::kMax:
      return "j";
    case Length::kPtrdiff:
      return "t";
  }
  return "";
}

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

// Parses the conversion directive that follows a '%'. Returns the
// position after it, or null when its syntax is not one this renderer reads.
[[nodiscard]] const wchar_t* parseDirective(const wchar_t* p, Directive& directive) {
  for (; *p != L'\0' && std::wcschr(L"-+ #0", *p) != nullptr; ++p) {
    directive.flags += static_cast<char>(*p);
  }
  if (isDigit(*p)) {
    p = parseBoundedNumber(p, directive.width);
    if (p == nullptr) return nullptr;
  }
  if (*p == L'.') {
    p = parseBoundedNumber(p + 1, directive.precision);
    if (p == nullptr) return nullptr;
  }
  switch (*p) {
    case L'h':
      ++p;
      directive.length = Length::kShort;
      if (*p == L'h') {
        ++p;
        directive.length = Length::kChar;
      }
      break;
    case L'l':
      ++p;
      directive.length = Length::kLong;
      if (*p == L'l') {
        ++p;
        directive.length = Length::kLongLong;
      }
      break;
    case L'z':
      ++p;
      directive.length = Length::kSize;
      break;
    case L'j':
      ++p;
      directive.length = Length::kMax;
      break;
    case L't':
      ++p;
      directive.length = Length::kPtrdiff;
      break;
    default:
      break;
  }
  if (*p == L'\0') return nullptr;
  directive.conversion = *p;
  return p + 1;
}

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
      Directive directive;
      const wchar_t* next = parseDirective(p + 1, directive);
      if (next == nullptr || !convert(directive)) {
        appendUtf8(out_, p);
        break;
      }
      p = next;
    }
    return std::move(out_);
  }

 private:
  // Reads the argument of `directive` and appends its text. Returns false, having
  // read nothing, when the conversion is not supported.
  [[nodiscard]] bool convert(const Directive& directive) {
    const bool plain = directive.length == Length::kNone;
    const bool wide = directive.length == Length::kLong;
    switch (directive.conversion) {
      case L'd':
      case L'i':
        return convertSigned(directive);
      case L'u':
      case L'o':
      case L'x':
      case L'X':
        return convertUnsigned(directive);
      case L'c':
        if (plain) {
          const char byte = static_cast<char>(va_arg(args_, int));
          appendPadded(directive, std::string_view(&byte, 1), 1);
          return true;
        }
        if (wide) {
          std::string encoded;
          appendUtf8(encoded, static_cast<std::uint32_t>(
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
      case L'p':
        if (!plain || directive.precision >= 0) return false;
        appendNumber(directive, "-", va_arg(args_, void*));
        return true;
      case L'%':
        if (!plain || !directive.flags.empty() || directive.width >= 0 || directive.precision >= 0)
          return false;
        out_ += '%';
        return true;
      default:
        return false;
    }
  }

  [[nodiscard]] bool convertSigned(const Directive& directive) {
    // '#' is undefined for signed conversions; it is dropped.
    constexpr const char* kFlags = "-+ 0";
    switch (directive.length) {
      case Length::kNone:
      case Length::kChar:
      case Length::kShort:
        appendNumber(directive, kFlags, va_arg(args_, int));
        break;
      case Length::kLong:
        appendNumber(directive, kFlags, va_arg(args_, long));
        break;
      case Length::kLongLong:
        appendNumber(directive, kFlags, va_arg(args_, long long));
        break;
      // size_t, intmax_t and ptrdiff_t are the same type on some platforms
      // only: the branches stay apart.
      // NOLINTNEXTLINE(bugprone-branch-clone)
      case Length::kSize:
        appendNumber(directive, kFlags, va_arg(args_, std::make_signed_t<std::size_t>));
        break;
      case Length::kMax:
        appendNumber(directive, kFlags, va_arg(args_, std::intmax_t));
        break;
      case Length::kPtrdiff:
        appendNumber(directive, kFlags, va_arg(args_, std::ptrdiff_t));
        break;
    }
    return true;
  }

  [[nodiscard]] bool convertUnsigned(const Directive& directive) {
    const char* flags = directive.conversion == L'u' ? "-0" : "-#0";
    switch (directive.length) {
      case Length::kNone:
      case Length::kChar:
      case Length::kShort:
        appendNumber(directive, flags, va_arg(args_, unsigned));
        break;
      case Length::kLong:
        appendNumber(directive, flags, va_arg(args_, unsigned long));
        break;
      case Length::kLongLong:
        appendNumber(directive, flags, va_arg(args_, unsigned long long));
        break;
      // As above: the same types on some platforms only.
      // NOLINTNEXTLINE(bugprone-branch-clone)
      case Length::kSize:
        appendNumber(directive, flags, va_arg(args_, std::size_t));
        break;
      case Length::kMax:
        appendNumber(directive, flags, va_arg(args_, std::uintmax_t));
        break;
      case Length::kPtrdiff:
        appendNumber(directive, flags, va_arg(args_, std::make_unsigned_t<std::ptrdiff_t>));
        break;
    }
    return true;
  }

  // Numbers go through the narrow snprintf, which does not depend on the
  // locale for these conversions. `allowedFlags` keeps out the flags whose
  // meaning is undefined for the conversion.
  template <typename Value>
  void appendNumber(const Directive& directive, const char* allowedFlags, Value value) {
    std::string narrowFormat = "%";
    for (const char flag : directive.flags) {
      if (std::strchr(allowedFlags, flag) != nullptr) narrowFormat += flag;
    }
    if (directive.width >= 0) narrowFormat += std::to_string(directive.width);
    if (directive.precision >= 0) narrowFormat += "." + std::to_string(directive.precision);
    narrowFormat += lengthText(directive.length);
    narrowFormat += static_cast<char>(directive.conversion);

    char buffer[2 * kMaxWidth + 64];
    // The format is built above from a parsed directive, and `Value` is the
    // type its conversion and length read (convertSigned, convertUnsigned and
    // %p choose it), so the two agree; a format made at run time is one the
    // compiler cannot check.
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

// Length of the well-formed UTF-8 sequence at the start of `bytes`, or 0 when
// none starts there (the ranges of the Unicode table of well-formed UTF-8
// byte sequences, which exclude overlong forms and surrogates).
[[nodiscard]] std::size_t wellFormedSequenceLength(std::string_view bytes) {
  const auto byteAt = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byteAt(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char secondLow = 0x80;
  unsigned char secondHigh = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) secondLow = 0xA0;   // overlong
    if (lead == 0xED) secondHigh = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) secondLow = 0x90;   // overlong
    if (lead == 0xF4) secondHigh = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  if (byteAt(1) < secondLow || byteAt(1) > secondHigh) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byteAt(i) < 0x80 || byteAt(i) > 0xBF) return 0;
  }
  return length;
}

// Whether the well-formed sequence `sequence` encodes a character that common
// readers take as a line break although it is no control byte: a C1 control
// (U+0080..U+009F, NEL among them), LINE SEPARATOR or PARAGRAPH SEPARATOR.
[[nodiscard]] bool breaksLines(std::string_view sequence) {
  const auto byteAt = [&sequence](std::size_t i) {
    return static_cast<unsigned char>(sequence[i]);
  };
  if (sequence.size() == 2) return byteAt(0) == 0xC2 && byteAt(1) <= 0x9F;
  return sequence.size() == 3 && byteAt(0) == 0xE2 && byteAt(1) == 0x80 &&
         (byteAt(2) == 0xA8 || byteAt(2) == 0xA9);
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
      const std::size_t length = wellFormedSequenceLength(body.substr(i));
      if (length > 0 && !breaksLines(body.substr(i, length))) {
        i += length;
        continue;
      }
      if (length > 0) escaped = length;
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
