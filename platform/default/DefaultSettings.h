#ifndef VORN_PLATFORM_DEFAULT_SETTINGS_H_
#define VORN_PLATFORM_DEFAULT_SETTINGS_H_

// Loading of the default settings service in
// libProductResourceIDConvertPlatform. A host that links its own settings
// service does not use this header.
//
// Settings come from an XML file. A key is the path of nested elements from
// the root element, so "/vorn/eam/dn_separator" names the text of
//   <vorn><eam><dn_separator>;</dn_separator></eam></vorn>
// The value is the element's text exactly as written: nothing is trimmed,
// and an empty element gives the empty string.

#include <cstddef>
#include <string>

#include "PlatformExport.h"

namespace vORNSetting {
namespace default_settings {

// Codes of Setting::getParamValue besides 0 (found).
constexpr int kKeyNotFound = 1;
constexpr int kNothingLoaded = 2;

// The largest settings document loaded, in bytes: far more than any real
// settings file, and a bound on the memory a load takes.
constexpr std::size_t kMaxDocumentSize = std::size_t{16} << 20;

// Reads and parses the XML file at `path` and makes it the source of every
// later lookup. `path` is UTF-8 on Windows (a path that is not is refused)
// and bytes elsewhere. On failure returns false, sets `error` to a message
// that names the file, quoted and escaped so that no name can break the
// message's line ("cannot read settings file '/etc/x.xml': ..."), and the
// reason (for malformed XML also the line and column), and keeps whatever was
// loaded before.
//
// Refused as malformed: XML that is not well formed (also what lenient
// parsers let through: a second root element, text beside the root,
// duplicate attributes, a '&' that starts no reference), a reference to an
// entity other than XML's five predefined ones (entities declared in a
// DOCTYPE are not expanded, so a value never holds one unexpanded), control
// characters other than tab, line feed and carriage return, written or as a
// character reference, and character references to no character (&#0;, a
// surrogate). A file larger than kMaxDocumentSize is refused too.
VORN_PLATFORM_API bool loadFile(const std::string& path, std::string& error);

// Same as loadFile for XML already in memory; `origin` names it in errors,
// quoted as a file name is.
VORN_PLATFORM_API bool loadText(const std::string& xml, const std::string& origin,
                                std::string& error);

// Forgets the loaded settings: every lookup then returns kNothingLoaded.
VORN_PLATFORM_API void unload();

}  // namespace default_settings
}  // namespace vORNSetting

#endif  // VORN_PLATFORM_DEFAULT_SETTINGS_H_
