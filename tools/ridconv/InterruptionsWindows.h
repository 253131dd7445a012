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

// What the console handler does with a console event (Ctrl-C, Ctrl-Break,
// closing the console), as far as it returns: the first one interrupts the
// run and is taken (true); a later one is left to the system's default,
// which ends the process (false). The handler itself then waits for the
// end when the console goes away. Apart from it so that tests can drive it:
// where no console is, as under wine, no console event can be sent.
bool takeConsoleEvent(unsigned long event);

}  // namespace ridconv

#endif  // RIDCONV_INTERRUPTIONS_WINDOWS_H_
