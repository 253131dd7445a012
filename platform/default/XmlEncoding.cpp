#include "XmlEncoding.h"

#include <array>
#include <initializer_list>

#include "Utf8.h"
#include "XmlChars.h"
#include "XmlDeclaration.h"

namespace vORNSetting {
namespace settings_xml {
namespace {

using namespace std::string_view_literals;

[[nodiscard]] bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A braced list has no type to deduce, so the default argument is what lets isAnyOf(name, {...})
// compile; for the array in ByteOrderMark the type is deduced as usual.
template <typename Names = std::initializer_list<std::string_view>>
[[nodiscard]] bool isAnyOf(std::string_view name, const Names& names) {
  for (const std::string_view known : names) {
    if (equalsIgnoringCase(name, known)) return true;
  }
  return false;
}

struct ByteOrderMark {
  std::string_view bytes;
  std::size_t unit;  // bytes per code unit
  bool bigEndian;
  // What a declaration may call the encoding, the usual name first.
  std::array<std::string_view, 2> names;
};

// UTF-32's little-endian mark begins with UTF-16's: it is looked for first.
const ByteOrderMark kByteOrderMarks[] = {
    {"\0\0\xFE\xFF"sv, 4, true, {"UTF-32", "UTF-32BE"}},
    {"\xFF\xFE\0\0"sv, 4, false, {"UTF-32", "UTF-32LE"}},
    {"\xEF\xBB\xBF"sv, 1, false, {"UTF-8", "UTF-8"}},
    {"\xFE\xFF"sv, 2, true, {"UTF-16", "UTF-16BE"}},
    {"\xFF\xFE"sv, 2, false, {"UTF-16", "UTF-16LE"}},
};

[[nodiscard]] char32_t unitAt(std::string_view bytes, std::size_t at, std::size_t size,
                              bool bigEndian) {
  char32_t unit = 0;
  for (std::size_t i = 0; i < size; ++i) {
    // The cast keeps a byte above 0x7F from being sign-extended over the bytes already gathered.
    // Little-endian units are read from their last byte back: 41 00 gives 0x00, then 0x41.
    const auto byte = static_cast<unsigned char>(bytes[at + (bigEndian ? i : size - 1 - i)]);
    unit = (unit << 8) | byte;
  }
  return unit;
}

// UTF-16 or UTF-32 to UTF-8. A fault is at the end of what was converted.
[[nodiscard]] std::optional<ScanFault> convertUnits(std::string_view bytes,
                                                    const ByteOrderMark& mark, std::string& out) {
  const std::size_t size = mark.unit;
  const char* const encoding = size == 2 ? "UTF-16" : "UTF-32";
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    if (bytes.size() - at < size) {
      return ScanFault{out.size(),
                       std::string("the file ends inside a ") + encoding + " character"};
    }
    char32_t c = unitAt(bytes, at, size, mark.bigEndian);
    at += size;
    // Looks ahead only when a whole second unit is left. A surrogate that does not join stays in
    // `c` and is refused by the next test; D83D DE00 joins to U+1F600 and uses up four bytes.
    if (size == 2 && bytes.size() - at >= 2) {
      if (const std::optional<char32_t> paired =
              shared::joinSurrogates(c, unitAt(bytes, at, 2, mark.bigEndian))) {
        c = *paired;
        at += 2;
      }
    }
    if (!shared::isScalarValue(c)) {
      return ScanFault{out.size(), size == 2 ? "a UTF-16 surrogate without its pair"
                                             : "a UTF-32 unit that is no character"};
    }
    shared::appendUtf8(out, c);
  }
  return std::nullopt;
}

[[nodiscard]] std::optional<ScanFault> decodeMarked(std::string_view source,
                                                    const ByteOrderMark& mark,
                                                    std::string& converted,
                                                    std::string_view& text) {
  const std::string_view body = source.substr(mark.bytes.size());
  if (mark.unit == 1) {
    text = body;
  } else {
    converted.clear();
    std::optional<ScanFault> fault = convertUnits(body, mark, converted);
    // Set even after a fault, whose offset has a meaning only in the text converted so far.
    text = converted;
    if (fault) return fault;
  }
  // The name has to be a view into `text`, since the fault's offset is found by subtracting the
  // two pointers. With no declared name the mark alone decides.
  const std::string_view declared = declaredEncoding(text);
  if (declared.empty() || isAnyOf(declared, mark.names)) return std::nullopt;
  return ScanFault{static_cast<std::size_t>(declared.data() - text.data()),
                   "the declaration names the encoding " + quote(declared) +
                       ", but the byte order mark says " + std::string(mark.names[0])};
}

}  // namespace

std::optional<ScanFault> decodeDocument(std::string_view source, std::string& converted,
                                        std::string_view& text) {
  for (const ByteOrderMark& mark : kByteOrderMarks) {
    if (source.substr(0, mark.bytes.size()) == mark.bytes) {
      return decodeMarked(source, mark, converted, text);
    }
  }
  text = source;
  // The sv suffix keeps the zero byte in the literals; compared as plain C strings they would end
  // at it. A '<' beside a zero byte shows units wider than one byte.
  if (source.size() >= 2 && (source.substr(0, 2) == "<\0"sv || source.substr(0, 2) == "\0<"sv)) {
    return ScanFault{0,
                     "UTF-16 or UTF-32 without a byte order mark (save the file as UTF-8, or "
                     "with its byte order mark)"};
  }
  const std::string_view declared = declaredEncoding(source);
  // With neither a mark nor a declared name, UTF-8 is assumed. The bytes pass through as they are;
  // whether they are valid UTF-8 is not checked here.
  if (declared.empty() || equalsIgnoringCase(declared, "UTF-8")) return std::nullopt;
  const auto declaredAt = static_cast<std::size_t>(declared.data() - source.data());
  if (isAnyOf(declared, {"ISO-8859-1", "ISO_8859-1", "latin1"})) {
    converted.clear();
    converted.reserve(source.size());
    // An ISO-8859-1 byte is its own code point: 0xE9 becomes U+00E9, written as C3 A9. The
    // unsigned cast keeps such a byte from turning negative first.
    for (const char byte : source) shared::appendUtf8(converted, static_cast<unsigned char>(byte));
    text = converted;
    return std::nullopt;
  }
  if (isAnyOf(declared, {"US-ASCII", "ASCII"})) {
    // ASCII is already UTF-8, so nothing is converted; the loop only has to prove that no byte
    // reaches 0x80.
    for (std::size_t at = 0; at < source.size(); ++at) {
      const auto byte = static_cast<unsigned char>(source[at]);
      if (byte < 0x80) continue;
      return ScanFault{at, "the byte " + byteName(byte) + " in a file declared US-ASCII"};
    }
    return std::nullopt;
  }
  if (isAnyOf(declared, {"UTF-16", "UTF-16LE", "UTF-16BE", "UTF-32", "UTF-32LE", "UTF-32BE"})) {
    return ScanFault{declaredAt, "the declaration names the encoding " + quote(declared) +
                                     ", but the file has no byte order mark"};
  }
  return ScanFault{declaredAt, "the encoding " + quote(declared) +
                                   " is not supported (settings are read in UTF-8, UTF-16, "
                                   "UTF-32, ISO-8859-1 or US-ASCII)"};
}

}  // namespace settings_xml
}  // namespace vORNSetting
