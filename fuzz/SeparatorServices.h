#ifndef PRIDC_FUZZ_SEPARATOR_SERVICES_H_
#define PRIDC_FUZZ_SEPARATOR_SERVICES_H_

// The settings and trace services of the DN parsing fuzzer, linked into it
// the way a host links its own. Settings know one key, the DN separator, with
// whatever value the fuzzer set; the trace service takes every record and
// throws it away, so the converter's error paths run in full without the cost
// of writing anything.

#include <string>

namespace separator_services {

// The value "/vorn/eam/dn_separator" has from now on. The converter reads it
// in its first instance(), so the caller destroys the converter after a
// change.
void setSeparator(const std::string& separator);

}  // namespace separator_services

#endif  // PRIDC_FUZZ_SEPARATOR_SERVICES_H_
