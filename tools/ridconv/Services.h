#ifndef RIDCONV_SERVICES_H_
#define RIDCONV_SERVICES_H_

// Setting up the default trace and settings services before the converter
// starts, since it reads its parameters and traces as it is created.

#include <string>

#include "Options.h"

namespace ridconv {

// Sets the trace threshold and destination and loads the settings file, as
// `options` ask. On failure returns false with `error` naming the file and
// the reason.
bool configureServices(const Options& options, std::string& error);

// Says once, on stderr, how many trace records could not be written and
// why. Returns true when none was lost.
bool reportLostTraceRecords();

}  // namespace ridconv

#endif  // RIDCONV_SERVICES_H_
