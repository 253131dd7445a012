#ifndef RIDCONV_PROCESSORS_H_
#define RIDCONV_PROCESSORS_H_

// How many processors ridconv may spread its work over
// (ProcessorsPosix.cpp, ProcessorsWindows.cpp).

namespace ridconv {

// How many processors this process may run on (its affinity, as taskset or
// start /affinity set it), at least 1.
[[nodiscard]] unsigned usableProcessors();

}  // namespace ridconv

#endif  // RIDCONV_PROCESSORS_H_
