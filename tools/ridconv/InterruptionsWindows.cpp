// Interruptions on Windows: Ctrl-C, Ctrl-Break and closing the console.

#include <windows.h>

#include <atomic>
#include <cstdlib>

#include "ExitStatus.h"
#include "Interruptions.h"
#include "InterruptionsWindows.h"

namespace ridconv {
namespace {

std::atomic<bool> g_interrupted{false};
// Set with the flag: a console read that Ctrl-C cut short can return before
// the handler, which runs on a thread of its own, has set the flag.
HANDLE g_interruptedEvent = nullptr;

BOOL WINAPI onConsoleEvent(DWORD event) {
  switch (takeConsoleEvent(event)) {
    case ConsoleEventAnswer::kInterrupted:
      return TRUE;
    case ConsoleEventAnswer::kLeftToTheSystem:
      return FALSE;
    case ConsoleEventAnswer::kWaitForTheEnd:
      // The console is going away and ends the process when this returns:
      // meanwhile the main thread finishes its line and exits.
      ::Sleep(INFINITE);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

ConsoleEventAnswer takeConsoleEvent(unsigned long event) {
  if (g_interrupted.exchange(true)) return ConsoleEventAnswer::kLeftToTheSystem;
  if (g_interruptedEvent != nullptr) ::SetEvent(g_interruptedEvent);
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? ConsoleEventAnswer::kInterrupted
                                                            : ConsoleEventAnswer::kWaitForTheEnd;
}

void catchInterruptions() {
  g_interruptedEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

void awaitInterruption(unsigned long milliseconds) {
  if (g_interruptedEvent != nullptr) ::WaitForSingleObject(g_interruptedEvent, milliseconds);
}

bool interrupted() { return g_interrupted; }

void startThreadsWithoutInterrupts(const std::function<void()>& startThreads) {
  // The console handler runs on a thread of its own; no thread takes it.
  startThreads();
}

void endInterrupted() { std::exit(kExitInterrupted); }

}  // namespace ridconv
