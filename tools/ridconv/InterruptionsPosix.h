#ifndef RIDCONV_INTERRUPTIONS_POSIX_H_
#define RIDCONV_INTERRUPTIONS_POSIX_H_

// What the reading of stdin on POSIX (StandardStreamsPosix.cpp) needs of the
// interruptions (InterruptionsPosix.cpp).

namespace ridconv {

// A descriptor that turns readable once an interruption has arrived, so that
// a wait for input that polls it too ends at once, also one that starts just
// after interrupted() was checked; -1 when none could be made.
[[nodiscard]] int interruptionDescriptor();

}  // namespace ridconv

#endif  // RIDCONV_INTERRUPTIONS_POSIX_H_
