#ifndef VORN_PLATFORM_DEFAULT_XML_ENCODING_H_
#define VORN_PLATFORM_DEFAULT_XML_ENCODING_H_

// The encoding of a settings file, and its text as UTF-8, which is what the
// one pass over the document reads. Not exported from the library.

#include <optional>
#include <string>
#include <string_view>

#include "XmlScanner.h"

namespace vORNSetting {
namespace settings_xml {

// Reads `source`, the bytes of a settings document, as the text it holds:
// UTF-8 (with or without a byte order mark), UTF-16 or UTF-32 (each with its
// byte order mark), or, when its XML declaration says so, ISO-8859-1 or
// US-ASCII. Sets `text` to that text in UTF-8, without the byte order mark:
// a view into `source`, or into `converted` when it had to be converted.
// On failure returns the fault, whose offset is into `text` as far as it
// was read: an encoding not among those, one that the declaration names but
// the byte order mark contradicts, bytes that are not of the encoding.
[[nodiscard]] std::optional<ScanFault> decodeDocument(std::string_view source,
                                                      std::string& converted,
                                                      std::string_view& text);

}  // namespace settings_xml
}  // namespace vORNSetting

#endif  // VORN_PLATFORM_DEFAULT_XML_ENCODING_H_
