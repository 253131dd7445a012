#ifndef PRIDC_SRC_DN_TEXT_H_
#define PRIDC_SRC_DN_TEXT_H_

// DN text: splitting at the DN separator and joining numbers. Splitting for
// lists and reading device IDs share the one tokenizer (DnParsing.h), so
// the two never disagree on what a component is. The reading of a DN is
// inline there: the C surface, a library of its own that the converter
// exports nothing of this to, and ridconv's batches read DNs with it too.

#include <string>

#include "DnParsing.h"

namespace vORNsac {
namespace dn {

using shared::dn::deviceIdOfDn;
using shared::dn::forEachComponent;
using shared::dn::kNoDeviceIdNumber;

// Appends `value` in signed decimal to `out`.
void appendDecimal(std::string& out, int value);

}  // namespace dn
}  // namespace vORNsac

#endif  // PRIDC_SRC_DN_TEXT_H_
