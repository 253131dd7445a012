/* syscall() and SYS_gettid are no part of C99 or POSIX. */
#define _GNU_SOURCE

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "TestThreads.h"

#define MAX_THREADS 64

/* pthread_create passes a single pointer, so body and argument travel together. */
struct start {
  void (*body)(void*);
  void* arg;
};

static void* run_body(void* start) {
  const struct start* const s = (const struct start*)start;
  s->body(s->arg);
  return NULL;
}

int test_threads_run(void (*body)(void* arg), void** args, int count) {
  pthread_t threads[MAX_THREADS];
  /* One slot a thread, in this frame: the joins below must finish before it goes away. */
  struct start starts[MAX_THREADS];
  int started = 0;
  int i;
  if (count > MAX_THREADS) return -1;
  for (i = 0; i < count; ++i) {
    starts[i].body = body;
    starts[i].arg = args[i];
    /* Stopping at the first failure keeps threads[0] to threads[started - 1] the ones to join. */
    if (pthread_create(&threads[i], NULL, run_body, &starts[i]) != 0) break;
    ++started;
  }
  for (i = 0; i < started; ++i) pthread_join(threads[i], NULL);
  return started == count ? 0 : -1;
}

/* The kernel's thread id, not the pthread_t. */
long test_thread_id(void) { return (long)syscall(SYS_gettid); }
