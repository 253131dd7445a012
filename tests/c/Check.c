/*
 * Counts the failed checks of a C test program, prints each to stderr and turns the count into the
 * exit status. A check that fails goes through report(), which raises the count and adds the
 * current case; check_main() runs the groups and reads the count once they are done. Both are
 * plain statics without a lock, so checks belong on one thread.
 */
#include "Check.h"

#include <stdio.h>
#include <string.h>

/* Reports go to stderr; one that cannot be written has nowhere else to go,
   so the results of the writes are not looked at. */

static const char* current_case = NULL;
static long failures = 0;

void check_case(const char* name) { current_case = name; }

/* NULL counts as length 0, so CHECK_TEXT can be given a NULL result and fail in check_bytes()
   instead of crashing in strlen(). */
size_t check_strlen(const char* text) { return text == NULL ? 0 : strlen(text); }

static void report(const char* file, int line, const char* what) {
  ++failures;
  (void)fprintf(stderr, "%s:%d: check failed: %s", file, line, what);
  if (current_case != NULL) (void)fprintf(stderr, " [case %s]", current_case);
  (void)fputc('\n', stderr);
}

/* Text with its NUL and control bytes written as escapes. */
static void print_bytes(const char* label, const char* bytes, size_t length) {
  size_t i;
  (void)fprintf(stderr, "  %s: \"", label);
  if (bytes == NULL) {
    (void)fputs("(null)\"\n", stderr);
    return;
  }
  for (i = 0; i < length; ++i) {
    /* Without the cast, a byte such as 0xff would be negative where char is signed, and print as
       ffffffff. */
    const unsigned char byte = (unsigned char)bytes[i];
    if (byte < 0x20 || byte >= 0x7f || byte == '"' || byte == '\\') {
      (void)fprintf(stderr, "\\x%02x", byte);
    } else {
      (void)fputc(byte, stderr);
    }
  }
  (void)fprintf(stderr, "\" (%lu bytes)\n", (unsigned long)length);
}

int check_true(int holds, const char* what, const char* file, int line) {
  if (!holds) report(file, line, what);
  return holds;
}

int check_long(long long actual, long long expected, const char* what, const char* file, int line) {
  if (actual == expected) return 1;
  report(file, line, what);
  (void)fprintf(stderr, "  got %lld, expected %lld\n", actual, expected);
  return 0;
}

int check_bytes(const char* actual, size_t length, const char* expected, size_t expected_length,
                const char* what, const char* file, int line) {
  /* A NULL result fails even when the expected text is empty. Lengths are compared first, so
     memcmp() never reads past the shorter text. */
  if (actual != NULL && length == expected_length && memcmp(actual, expected, length) == 0) {
    return 1;
  }
  report(file, line, what);
  print_bytes("got", actual, length);
  print_bytes("expected", expected, expected_length);
  return 0;
}

int check_main(int argc, char** argv, const struct check_group* groups, size_t count) {
  size_t i;
  int ran = 0;
  for (i = 0; i < count; ++i) {
    if (argc > 1 && strcmp(argv[1], groups[i].name) != 0) continue;
    /* Drops the case name the previous group may have left, which would mislabel this group's
       failures. */
    check_case(NULL);
    groups[i].run();
    ++ran;
  }
  /* A mistyped group name would otherwise run no checks and pass. */
  if (ran == 0) {
    (void)fprintf(stderr, "no group named %s\n", argc > 1 ? argv[1] : "(none)");
    return 2;
  }
  if (failures > 0) {
    (void)fprintf(stderr, "%ld checks failed\n", failures);
    return 1;
  }
  return 0;
}
