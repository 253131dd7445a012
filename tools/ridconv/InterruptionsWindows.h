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

// How the console handler answers a console event.
enum class ConsoleEventAnswer {
  kInterrupted,     // Ctrl-C or Ctrl-Break, the first event: the run goes on to its end
  kWaitForTheEnd,   // the console goes away: the handler holds the process meanwhile
  kLeftToTheSystem  // a second event: the system's default ends the process
};

// Takes a console event (CTRL_C_EVENT, CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT,
// ...) as the console handler does, less the handler's own waiting: the
// first one interrupts the run. Apart from the handler so that tests can
// drive it: where no console is, as under wine, no event can be sent.
[[nodiscard]] ConsoleEventAnswer takeConsoleEvent(unsigned long event);

}  // namespace ridconv

#endif  // RIDCONV_INTERRUPTIONS_WINDOWS_H_
