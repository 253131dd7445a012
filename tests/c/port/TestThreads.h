#ifndef PRIDC_TESTS_C_TEST_THREADS_H_
#define PRIDC_TESTS_C_TEST_THREADS_H_

/* Threads for the C tests, which C99 does not have: POSIX threads on Linux,
   Win32 threads on Windows, one file each. */

/* Runs body(args[i]) on `count` threads at once and waits for all of them.
   Returns 0, or -1 when a thread could not be started (those started are
   still waited for). */
int test_threads_run(void (*body)(void* arg), void** args, int count);

/* The id of the calling thread as the default trace service writes it in a
   record ("T<id>"). */
long test_thread_id(void);

#endif /* PRIDC_TESTS_C_TEST_THREADS_H_ */
