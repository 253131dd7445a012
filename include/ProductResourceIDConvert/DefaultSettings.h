#ifndef VORN_PLATFORM_DEFAULT_SETTINGS_H_
#define VORN_PLATFORM_DEFAULT_SETTINGS_H_

// Loading of the default settings service in
// libProductResourceIDConvertPlatform. A host that links its own settings
// service does not use this header. A host of the class over the C surface
// (PRIDC_CLASS_OVER_C) gets the same functions as inline code of its own over
// the pridc_ calls (DefaultSettingsOverC.h), and links the C library alone.
//
// Settings come from an XML file. A key is the path of nested elements from
// the root element, so "/vorn/eam/dn_separator" names the text of
//   <vorn><eam><dn_separator>;</dn_separator></eam></vorn>
// The value is the element's text exactly as written: nothing is trimmed,
// and an empty element gives the empty string.
//
// A key names one element, so no two sibling elements may share a name: a
// file that gives a key twice, or has a second <eam>, is refused when it is
// loaded, rather than one of the two being taken without a word.

#include <cstddef>
#include <string>

#include "PlatformExport.h"

namespace vORNSetting {
namespace default_settings {
VORN_PLATFORM_HOST_BEGIN

// Codes of Setting::getParamValue besides 0 (found).
constexpr int kKeyNotFound = 1;
constexpr int kNothingLoaded = 2;

// The largest settings document loaded, in bytes: far more than any real
// settings file, and a bound on the memory a load takes.
constexpr std::size_t kMaxDocumentSize = std::size_t{16} << 20;

// Reads and parses the XML file at `path` and makes it the source of every
// later lookup. `path` is UTF-8 on Windows (a path that is not is refused)
// and bytes elsewhere; a path holding a NUL byte is refused, never cut
// short. On failure returns false, sets `error` to a message that names
// the file, quoted and escaped so that no name can break the message's line
// ("cannot read settings file '/etc/x.xml': ..."), and the reason (for a
// fault in the text also its line and column, counted in characters from 1),
// and keeps whatever was loaded before.
//
// Refused, so that every value is what the file spells:
//   - XML that is not well formed, all of XML 1.0's rules and also what
//     lenient parsers let through: a second root element, text or a NUL
//     beside the root, '--' in a comment, ']]>' in text, an XML declaration
//     without its version or not at the start, a processing instruction
//     named "xml" in any case, a DOCTYPE or internal subset out of its
//     syntax, a name, tag or end tag out of form, duplicate attributes, a '&'
//     that starts no reference;
//   - text in an encoding other than UTF-8 (with or without a byte order
//     mark), UTF-16 or UTF-32 (with one), or ISO-8859-1 or US-ASCII named by
//     the XML declaration; bytes that are not of the encoding (invalid
//     UTF-8 included); a declaration that names another encoding than the
//     byte order mark gives;
//   - a reference to an entity other than XML's five predefined ones
//     (entities declared in a DOCTYPE are not expanded, so a value never
//     holds one unexpanded);
//   - control characters other than tab, line feed and carriage return
//     (U+0000 to U+001F, U+007F to U+009F), anywhere in the file, written or
//     as a character reference, and references to no character (&#0;, the
//     surrogates U+D800 to U+DFFF, U+FFFE, U+FFFF, above U+10FFFF, however
//     many digits);
//   - two sibling elements of one name;
//   - a file larger than kMaxDocumentSize.
// A DOCTYPE is otherwise allowed and ignored: nothing it declares is used,
// and neither the DTD it names nor any external entity is ever read.
[[nodiscard]] VORN_PLATFORM_DEFAULTS_API bool loadFile(const std::string& path, std::string& error);

// Same as loadFile for XML already in memory; `origin` names it in errors,
// quoted as a file name is.
[[nodiscard]] VORN_PLATFORM_DEFAULTS_API bool loadText(const std::string& xml,
                                                       const std::string& origin,
                                                       std::string& error);

// Forgets the loaded settings: every lookup then returns kNothingLoaded.
VORN_PLATFORM_DEFAULTS_API void unload();

// A host's own lookup, for a host that cannot link a Setting of its own (a
// host of the C surface): returns 0 when `key` is found, with its value in
// `value`, and non-zero, leaving `value` as it was, when it is absent. What
// it throws passes to the caller of getParamValue.
using HostLookup = int (*)(void* context, const std::string& key, std::string& value);

// Every later lookup goes to `lookup`, with `context`, instead of the loaded
// file; a null `lookup` goes back to the file.
// REQUIRES: called before the converter is first made; `context` stays valid
// while lookups may come.
VORN_PLATFORM_DEFAULTS_API void forwardTo(HostLookup lookup, void* context);

VORN_PLATFORM_HOST_END
}  // namespace default_settings
}  // namespace vORNSetting

#if defined(PRIDC_CLASS_OVER_C)
#include "DefaultSettingsOverC.h"
#endif

#endif  // VORN_PLATFORM_DEFAULT_SETTINGS_H_
