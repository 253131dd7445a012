#ifndef PRIDC_TESTS_C_CHECK_H_
#define PRIDC_TESTS_C_CHECK_H_

/* The checks of the C tests, in C99: each failed check prints where it is,
   what it checked and the case it is in, and makes the program's exit status
   non-zero; the checks after it still run. */

#include <stddef.h>

/* Names the case the following checks belong to, for their messages (a row
   of a table, say); NULL for none. The text is not copied. */
void check_case(const char* name);

/* Each returns whether the check held. */
int check_true(int holds, const char* what, const char* file, int line);
int check_long(long long actual, long long expected, const char* what, const char* file, int line);
/* `actual` holds `length` bytes, which may include NUL. */
int check_bytes(const char* actual, size_t length, const char* expected, size_t expected_length,
                const char* what, const char* file, int line);

/* Written so that a reader of the code (the compiler, the analyzer) sees that
   CHECK is true exactly when the condition holds. */
#define CHECK(condition) ((condition) ? 1 : (check_true(0, #condition, __FILE__, __LINE__), 0))
#define CHECK_EQ(actual, expected) \
  check_long((long long)(actual), (long long)(expected), #actual, __FILE__, __LINE__)
/* A status by its name: CHECK_STATUS(pridc_version(...), PRIDC_OK). */
#define CHECK_STATUS(actual, expected) CHECK_EQ(actual, expected)
#define CHECK_BYTES(actual, length, expected, expected_length) \
  check_bytes(actual, length, expected, expected_length, #actual, __FILE__, __LINE__)
/* A NUL-terminated text. */
#define CHECK_TEXT(actual, expected)                                                             \
  check_bytes(actual, check_strlen(actual), expected, check_strlen(expected), #actual, __FILE__, \
              __LINE__)

size_t check_strlen(const char* text);

/* One group of checks, run by name. */
struct check_group {
  const char* name;
  void (*run)(void);
};

/* Runs the group argv[1] names, or every group when there is no argument;
   returns the program's exit status: 0 when every check held. */
int check_main(int argc, char** argv, const struct check_group* groups, size_t count);

#endif /* PRIDC_TESTS_C_CHECK_H_ */
