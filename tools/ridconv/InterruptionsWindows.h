#ifndef RIDCONV_INTERRUPTIONS_WINDOWS_H_
#define RIDCONV_INTERRUPTIONS_WINDOWS_H_

// What the reading of stdin on Windows (StandardStreamsWindows.cpp) needs of
// the interruptions (InterruptionsWindows.cpp).

namespace ridconv {

// Waits up to `milliseconds` for an interruption, and returns at once when
// there has been one. Ctrl-C ends a console read with nothing read before
// its handler, which runs on a thread of its own, has set the flag: this
// gives the handler a moment to say so.
void awaitInterruption(unsigned long milliseconds);

}  // namespace ridconv

#endif  // RIDCONV_INTERRUPTIONS_WINDOWS_H_
