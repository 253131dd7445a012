/*
 * Recognizes an XML declaration and reads it through a Scanner, checking the version and then the
 * optional encoding and standalone parts. readDeclaration moves the caller's cursor and lets a
 * ScanFault reach the caller. declaredEncoding runs the same reading on a scanner of its own and
 * turns the fault into an empty result.
 */
#include "XmlDeclaration.h"

#include <algorithm>

#include "XmlChars.h"

namespace vORNSetting {
namespace settings_xml {
namespace {

// '1.' and digits.
[[nodiscard]] bool isVersion(std::string_view version) {
  // The size test comes first, so that begin() + 2 stays within the view and a bare "1." is
  // refused.
  return version.size() > 2 && version.substr(0, 2) == "1." &&
         std::all_of(version.begin() + 2, version.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// A letter, then letters, digits, '.', '_' and '-'.
[[nodiscard]] bool isEncodingName(std::string_view name) {
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  return !name.empty() && letter(name[0]) && std::all_of(name.begin(), name.end(), [&](char c) {
    return letter(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
  });
}

}  // namespace

bool startsWithDeclaration(std::string_view text) {
  if (text.substr(0, 5) != "<?xml") return false;
  if (text.size() == 5) return true;
  const DecodedChar next = decodeUtf8(text, 5);
  // '-' is a name character, so "<?xml-stylesheet" is no declaration. A byte that does not decode
  // cannot lengthen the name, so the text still counts as one.
  return !next.valid || !isNameChar(next.character);
}

std::string_view readDeclaration(Scanner& scanner) {
  // Steps over "<?xml" without looking, so the caller must have checked that it is there.
  scanner.advance(5);
  if (scanner.skipSpace() == 0 || !scanner.skip("version")) {
    scanner.failHere("an XML declaration without its version (it begins '<?xml version=\"1.0\"')");
  }
  scanner.equalsSign("version");
  // One past the opening quote, so that a fault points at the value itself.
  std::size_t valueAt = scanner.at() + 1;
  const std::string_view version = scanner.literal("the version");
  if (!isVersion(version)) {
    scanner.fail(valueAt, "the XML version " + quote(version) + " (XML's are 1.0, 1.1 and so on)");
  }
  std::string_view encoding;
  // White space must precede each optional part. When no encoding follows, this same count serves
  // for standalone; otherwise it is taken again after the encoding.
  std::size_t space = scanner.skipSpace();
  if (space > 0 && scanner.skip("encoding")) {
    scanner.equalsSign("encoding");
    valueAt = scanner.at() + 1;
    encoding = scanner.literal("the encoding's name");
    if (!isEncodingName(encoding)) {
      scanner.fail(valueAt, "the encoding name " + quote(encoding) + " is not well formed");
    }
    space = scanner.skipSpace();
  }
  if (space > 0 && scanner.skip("standalone")) {
    scanner.equalsSign("standalone");
    valueAt = scanner.at() + 1;
    const std::string_view standalone = scanner.literal("the standalone value");
    if (standalone != "yes" && standalone != "no") {
      scanner.fail(valueAt, "standalone is 'yes' or 'no', not " + quote(standalone));
    }
    scanner.skipSpace();
  }
  // Parts in the wrong order end up here: after standalone, an encoding is still at the cursor
  // where "?>" has to be.
  if (!scanner.skip("?>")) {
    scanner.failHere(
        "expected '?>' to end the XML declaration (which holds version, encoding and "
        "standalone, in that order)");
  }
  return encoding;
}

std::string_view declaredEncoding(std::string_view text) {
  if (!startsWithDeclaration(text)) return {};
  try {
    Scanner scanner(text);
    return readDeclaration(scanner);
  } catch (const ScanFault&) {
    return {};
  }
}

}  // namespace settings_xml
}  // namespace vORNSetting
