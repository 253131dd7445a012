#ifndef RIDCONV_BATCH_H_
#define RIDCONV_BATCH_H_

// Batch mode: the lines of stdin, read in chunks as they arrive, converted
// on one thread or on several, and written in input order: one output line
// per input line, an empty one for a line that failed.

#include <cstddef>

#include "Commands.h"
#include "ProductResourceIDConvert.h"

namespace ridconv {

// The longest input line taken, without its newline. DNs are short; a
// longer line is skipped, so memory stays bounded whatever the input.
inline constexpr std::size_t kMaxLineLength = std::size_t{1} << 20;

// Converts the lines of stdin. Returns true when every line converted, false
// when any line failed or stdin could not be read (what was converted before
// is still written). Throws std::system_error when stdout cannot be written.
//
// With `tracing`, or where this process may use only one processor, the
// lines are converted on the calling thread: each failure is reported as soon
// as its line is converted, so messages and trace records stay in input
// order. Otherwise on a fixed set of threads, started once, that convert a
// chunk of lines at a time, the converter's conversions taking no lock; at
// most twice as many chunks as threads are read and not yet written, so
// memory stays bounded whatever the input. Results and messages are written
// in input order, a chunk at a time, by the calling thread, which reads, and
// which is one of the threads that convert.
[[nodiscard]] bool convertBatch(vORNsac::ProductResourceIDConvert& converter, Conversion conversion,
                                bool tracing);

}  // namespace ridconv

#endif  // RIDCONV_BATCH_H_
