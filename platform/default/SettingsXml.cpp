/*
 * Runs decoding, then reading, stopping at the first fault, whose offset becomes a position.
 */
#include "SettingsXml.h"

#include <utility>

#include "XmlDocument.h"
#include "XmlEncoding.h"

namespace vORNSetting {
namespace settings_xml {

std::optional<Fault> parse(std::string_view source, Values& values) {
  std::string converted;
  std::string_view text;
  std::optional<ScanFault> fault = decodeDocument(source, converted, text);
  if (!fault) fault = readDocument(text, values);
  if (!fault) return std::nullopt;
  // The offset counts into `text`, the decoded form, so looking it up in `source` could give a
  // wrong place.
  return Fault{positionOf(text, fault->offset), std::move(fault->reason)};
}

}  // namespace settings_xml
}  // namespace vORNSetting
