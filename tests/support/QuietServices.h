#ifndef PRIDC_TESTS_QUIET_SERVICES_H_
#define PRIDC_TESTS_QUIET_SERVICES_H_

// Trace and settings services that write nothing, linked into the benchmark
// and the fuzzers the way a host links its own.
//
// As they start, every level is off and no key is configured: the converter
// keeps its defaults ("," and "OS=1") and formats nothing, so the benchmark
// measures the conversions and what asking a quiet service costs, and no
// more. A fuzzer sets the DN separator and turns every level on, so that
// the converter's trace paths run in full: each body's arguments are read to
// their ends, where the sanitizers see any that is not valid, and then
// thrown away.

#include <string>

namespace quiet_services {

// From now on checkValid says yes to every level (`on`) or to none.
void enableEveryLevel(bool on);

// The value "/vorn/eam/dn_separator" has from now on; until then the key is
// absent. The converter reads it in its first instance(), so the caller
// destroys the converter after a change, and makes no change while another
// thread may be creating one.
void setSeparator(const std::string& separator);

}  // namespace quiet_services

#endif  // PRIDC_TESTS_QUIET_SERVICES_H_
