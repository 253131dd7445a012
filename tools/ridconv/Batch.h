#ifndef RIDCONV_BATCH_H_
#define RIDCONV_BATCH_H_

// Batch mode: the lines of stdin converted, one output line per input line,
// an empty one for a line that failed.

#include "Commands.h"
#include "ProductResourceIDConvert.h"

namespace ridconv {

// Both return true when every line converted, false when any line failed
// or stdin could not be read (what was converted before is still written).
// Both throw std::system_error when stdout cannot be written.

// On the calling thread: each failure is reported as soon as its line is
// converted, so messages and trace records stay in input order.
bool convertBatchSerially(vORNsac::ProductResourceIDConvert& converter, Conversion conversion);

// On `workers` threads, a chunk of lines each, the converter's conversions
// taking no lock; results and messages are written in input order, a chunk at
// a time.
bool convertBatchInParallel(vORNsac::ProductResourceIDConvert& converter, Conversion conversion,
                            unsigned workers);

}  // namespace ridconv

#endif  // RIDCONV_BATCH_H_
