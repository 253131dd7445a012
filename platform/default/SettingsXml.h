#ifndef VORN_PLATFORM_DEFAULT_SETTINGS_XML_H_
#define VORN_PLATFORM_DEFAULT_SETTINGS_XML_H_

// A settings document from its bytes to its values by key, refused unless
// every value in it is what the file spells. Not exported from the library.
//
// The reader is in layers, each file using only those below it, so that the
// text goes one way down, from its bytes to its values:
//   SettingsXml      the bytes decoded, then read; faults placed at a line
//                    and column
//   XmlDocument      the one pass over the document that checks it as XML and
//                    hands each element and its character data to the
//                    builder (beside a sweep for characters it may not hold)
//   XmlDoctype       the DOCTYPE's syntax (nothing it declares is used)
//   XmlEncoding      the bytes as UTF-8 text
//   SettingsValues   the values by key, and the rules a key puts on the
//                    elements (no two siblings of one name, no element in a
//                    value)
//   XmlDeclaration   the XML declaration, also read ahead for the encoding
//   XmlScanner       the cursor over the text, and the grammar that the
//                    prolog, the DOCTYPE and the elements share
//   XmlChars         characters, names, references, line ends, places
// and below them shared/Utf8.h and shared/QuotedText.h.

#include <optional>
#include <string>
#include <string_view>

#include "SettingsValues.h"
#include "XmlChars.h"

namespace vORNSetting {
namespace settings_xml {

struct Fault {
  TextPosition position;
  std::string reason;
};

// Reads the settings document `source` into `values`, which holds none yet.
// Returns the first fault that keeps it from being the settings, placed in
// its text: its encoding (see decodeDocument), then what readDocument finds.
// On a fault, `values` holds nothing to be used.
[[nodiscard]] std::optional<Fault> parse(std::string_view source, Values& values);

}  // namespace settings_xml
}  // namespace vORNSetting

#endif  // VORN_PLATFORM_DEFAULT_SETTINGS_XML_H_
