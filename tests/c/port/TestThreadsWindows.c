/*
 * Runs one body on several Win32 threads at once and returns only after each started thread has
 * ended, so their argument records can live on this function's stack.
 */
#include <windows.h>

#include "TestThreads.h"

#define MAX_THREADS 64

struct start {
  void (*body)(void*);
  void* arg;
};

static DWORD WINAPI run_body(LPVOID start) {
  const struct start* const s = (const struct start*)start;
  s->body(s->arg);
  return 0;
}

int test_threads_run(void (*body)(void* arg), void** args, int count) {
  HANDLE threads[MAX_THREADS];
  struct start starts[MAX_THREADS];
  int started = 0;
  int i;
  if (count > MAX_THREADS) return -1;
  for (i = 0; i < count; ++i) {
    starts[i].body = body;
    starts[i].arg = args[i];
    threads[i] = CreateThread(NULL, 0, run_body, &starts[i], 0, NULL);
    /* A failed creation stops the launch, but threads already running are still joined before -1
       is returned. */
    if (threads[i] == NULL) break;
    ++started;
  }
  for (i = 0; i < started; ++i) {
    WaitForSingleObject(threads[i], INFINITE);
    CloseHandle(threads[i]);
  }
  return started == count ? 0 : -1;
}

long test_thread_id(void) { return (long)GetCurrentThreadId(); }
