#ifndef VORN_PLATFORM_DEFAULT_XML_DOCTYPE_H_
#define VORN_PLATFORM_DEFAULT_XML_DOCTYPE_H_

// The syntax of a document type declaration. The settings never use one: no
// entity it declares is expanded, no default it gives an attribute is
// applied, and neither the DTD it names nor any external entity is read. But
// a DOCTYPE that is not well formed makes the whole file suspect, so it is
// checked as XML defines it. Not exported from the library.

#include "XmlScanner.h"

namespace vORNSetting {
namespace settings_xml {

// Consumes the DOCTYPE at the cursor ("<!DOCTYPE"): the root's name, an
// external identifier, and an internal subset of markup declarations,
// comments, processing instructions and parameter-entity references. Tells
// `scanner` of every general entity the subset declares.
void readDoctype(Scanner& scanner);

}  // namespace settings_xml
}  // namespace vORNSetting

#endif  // VORN_PLATFORM_DEFAULT_XML_DOCTYPE_H_
