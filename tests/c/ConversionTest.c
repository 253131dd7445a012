/* The conversions of the C surface, called from C: the library's version and
   status texts, every function that writes text (at the edge of its buffer),
   the DN to device ID direction with lengths, NUL bytes and NULL arguments,
   the default parameters, the batch forms against the single ones, and text
   passed up to its NUL.
   Each group runs in a process of its own (see CMakeLists.txt). */

#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "Check.h"
#include "ProductResourceIDConvertC.h"

/* Bytes the functions must not write: a canary after the space they are
   given. */
#define CANARY '#'
#define ARRAY_SIZE(array) (sizeof(array) / sizeof((array)[0]))
/* A text literal that may hold NUL: its bytes and its length. */
#define TEXT(literal) literal, sizeof(literal) - 1

/* --- the library ------------------------------------------------------------- */

static void library(void) {
  static const int statuses[] = {PRIDC_OK,         PRIDC_E_CONVERSION, PRIDC_E_BUFFER,
                                 PRIDC_E_ARGUMENT, PRIDC_E_MEMORY,     PRIDC_E_SETTINGS,
                                 PRIDC_E_INTERNAL, PRIDC_E_NOT_FOUND,  PRIDC_E_STATE,
                                 PRIDC_E_SERVICE,  PRIDC_E_OVERFLOW,   PRIDC_E_REENTRY};
  static const int unknown[] = {1, -12, INT_MIN, INT_MAX};
  const char* const unknown_text = pridc_strerror(unknown[0]);
  size_t i;
  size_t j;

  CHECK_TEXT(pridc_version(), PRIDC_TEST_VERSION);

  /* The header's version, written out by hand, is the project's, and the
     library's number is the header's. */
  {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned patch = 0;
    char from_macros[32];
    check_case("version macros");
    (void)snprintf(from_macros, sizeof from_macros, "%d.%d.%d", PRIDC_VERSION_MAJOR,
                   PRIDC_VERSION_MINOR, PRIDC_VERSION_PATCH);
    CHECK_TEXT(from_macros, PRIDC_TEST_VERSION);
    CHECK_EQ(sscanf(PRIDC_TEST_VERSION, "%u.%u.%u", &major, &minor, &patch), 3);
    CHECK_EQ(PRIDC_VERSION_NUMBER, major * 10000 + minor * 100 + patch);
    CHECK_EQ(pridc_version_number(), PRIDC_VERSION_NUMBER);
  }

  /* Every status has a text of its own; every other code shares one. */
  if (!CHECK(unknown_text != NULL && unknown_text[0] != '\0')) return;
  for (i = 0; i < ARRAY_SIZE(statuses); ++i) {
    const char* const text = pridc_strerror(statuses[i]);
    check_case(text);
    if (!CHECK(text != NULL && text[0] != '\0')) continue;
    CHECK(strcmp(text, unknown_text) != 0);
    for (j = 0; j < i; ++j) CHECK(strcmp(text, pridc_strerror(statuses[j])) != 0);
  }
  for (i = 0; i < ARRAY_SIZE(unknown); ++i) {
    CHECK(pridc_strerror(unknown[i]) != NULL &&
          strcmp(pridc_strerror(unknown[i]), unknown_text) == 0);
  }
}

/* --- text out ------------------------------------------------------------------ */

/* A call of one of the functions that write text, with its other arguments
   bound. */
struct text_call {
  const char* name;
  int (*call)(const struct text_call* self, char* buffer, size_t size, size_t* length);
  uint32_t device_id;
  const uint32_t* device_ids;
  size_t count;
  const char* text;
  size_t text_length;
  char delimiter;
};

static int call_devid_to_fdn(const struct text_call* c, char* buffer, size_t size, size_t* length) {
  return pridc_devid_to_fdn(c->device_id, buffer, size, length);
}
static int call_devid_to_resdn(const struct text_call* c, char* buffer, size_t size,
                               size_t* length) {
  return pridc_devid_to_resdn(c->device_id, buffer, size, length);
}
static int call_resdn_to_fdn(const struct text_call* c, char* buffer, size_t size, size_t* length) {
  return pridc_resdn_to_fdn(c->text, c->text_length, buffer, size, length);
}
static int call_fdn_to_resdn(const struct text_call* c, char* buffer, size_t size, size_t* length) {
  return pridc_fdn_to_resdn(c->text, c->text_length, buffer, size, length);
}
static int call_dn_separator(const struct text_call* c, char* buffer, size_t size, size_t* length) {
  (void)c;
  return pridc_dn_separator(buffer, size, length);
}
static int call_local_nm(const struct text_call* c, char* buffer, size_t size, size_t* length) {
  (void)c;
  return pridc_local_nm(buffer, size, length);
}
static int call_devids_to_fdns(const struct text_call* c, char* buffer, size_t size,
                               size_t* length) {
  return pridc_devids_to_fdns(c->device_ids, c->count, c->delimiter, buffer, size, length);
}
static int call_devids_to_resdns(const struct text_call* c, char* buffer, size_t size,
                                 size_t* length) {
  return pridc_devids_to_resdns(c->device_ids, c->count, c->delimiter, buffer, size, length);
}

#define BUFFER_BYTES 256

/* Checks that `call` writes `expected` (`expected_length` bytes, NUL bytes
   allowed) by the rules of text out, at every edge of the buffer: room for
   the text and its NUL, one byte less, none at all, and more than enough;
   with and without `length`; and no buffer where size says there is one. */
static void check_text_out(const struct text_call* call, const char* expected,
                           size_t expected_length) {
  char buffer[BUFFER_BYTES];
  size_t length;
  check_case(call->name);
  if (!CHECK(expected_length + 2 <= sizeof buffer)) return;

  /* Room for the text and its NUL: the text, the NUL, nothing beyond. */
  memset(buffer, CANARY, sizeof buffer);
  length = 999;
  CHECK_STATUS(call->call(call, buffer, expected_length + 1, &length), PRIDC_OK);
  CHECK_EQ(length, expected_length);
  CHECK_BYTES(buffer, expected_length, expected, expected_length);
  CHECK_EQ(buffer[expected_length], '\0');
  CHECK_EQ(buffer[expected_length + 1], CANARY);

  /* One byte less: the length needed, the empty string, nothing written
     past the size. */
  memset(buffer, CANARY, sizeof buffer);
  length = 999;
  CHECK_STATUS(call->call(call, buffer, expected_length, &length), PRIDC_E_BUFFER);
  CHECK_EQ(length, expected_length);
  CHECK_EQ(buffer[0], expected_length > 0 ? '\0' : CANARY);
  CHECK_EQ(buffer[expected_length], CANARY);

  /* No buffer at all: the length alone. */
  length = 999;
  CHECK_STATUS(call->call(call, NULL, 0, &length), PRIDC_E_BUFFER);
  CHECK_EQ(length, expected_length);

  /* More than enough, and no length asked for. */
  memset(buffer, CANARY, sizeof buffer);
  CHECK_STATUS(call->call(call, buffer, sizeof buffer, NULL), PRIDC_OK);
  CHECK_BYTES(buffer, expected_length, expected, expected_length);
  CHECK_EQ(buffer[expected_length], '\0');

  /* A size with no buffer is refused, with the length of the empty text;
     a batch refused writes nothing, not even the length. */
  length = 999;
  CHECK_STATUS(call->call(call, NULL, 8, &length), PRIDC_E_ARGUMENT);
  CHECK_EQ(length,
           call->call == call_devids_to_fdns || call->call == call_devids_to_resdns ? 999 : 0);
  check_case(NULL);
}

/* --- device ID to DN ------------------------------------------------------------ */

static void devid_to_dn(void) {
  static const struct {
    uint32_t device_id;
    const char* dn;
  } cases[] = {
      {42, "NE=42"},
      {1, "OS=1"},
      {0, "NE=0"},
      {0x3E0000, "ONE=4063232"},
      {0xA00000, "EMS=10485760"},
      {0xFFFFFFFFu, "NE=-1"},
      /* The longest DN of a device ID. */
      {0x80000000u, "NE=-2147483648"},
  };
  size_t i;
  CHECK_EQ(strlen("NE=-2147483648"), PRIDC_DEVID_DN_MAX);
  for (i = 0; i < ARRAY_SIZE(cases); ++i) {
    struct text_call fdn = {"pridc_devid_to_fdn", call_devid_to_fdn, 0, NULL, 0, NULL, 0, 0};
    struct text_call resdn = {"pridc_devid_to_resdn", call_devid_to_resdn, 0, NULL, 0, NULL, 0, 0};
    fdn.device_id = resdn.device_id = cases[i].device_id;
    check_text_out(&fdn, cases[i].dn, strlen(cases[i].dn));
    check_text_out(&resdn, cases[i].dn, strlen(cases[i].dn));
  }
}

/* --- DN to device ID ---------------------------------------------------------------- */

static void dn_to_devid(void) {
  static const struct {
    const char* name;
    const char* dn;
    size_t length;
    int status;
    uint32_t device_id;
  } cases[] = {
      {"one component", TEXT("NE=42"), PRIDC_OK, 42},
      {"first component", TEXT("NE=42,SH=1"), PRIDC_OK, 42},
      {"empty components first", TEXT(",,OS=1"), PRIDC_OK, 1},
      {"signed", TEXT("NE=-1"), PRIDC_OK, 0xFFFFFFFFu},
      {"largest", TEXT("NE=4294967295"), PRIDC_OK, 0xFFFFFFFFu},
      /* The length counts, not a NUL: the '2' after it is not read. */
      {"length shorter than the text", "NE=42", 4, PRIDC_OK, 4},
      {"NUL inside the first component", TEXT("NE=7\0SH=1"), PRIDC_OK, 7},
      {"NUL before the equals sign", TEXT("N\0E=9"), PRIDC_OK, 9},
      {"NUL first", TEXT("\0NE=5"), PRIDC_OK, 5},
      {"out of range", TEXT("NE=4294967296"), PRIDC_E_CONVERSION, 0},
      {"no digits read as 0, as atoi reads them", TEXT("NE=x"), PRIDC_OK, 0},
      {"no equals sign", TEXT("NE42"), PRIDC_E_CONVERSION, 0},
      {"only separators", TEXT(",,,"), PRIDC_E_CONVERSION, 0},
      {"empty", "NE=42", 0, PRIDC_E_CONVERSION, 0},
      {"NULL and no length is the empty text", NULL, 0, PRIDC_E_CONVERSION, 0},
      {"NULL with a length", NULL, 5, PRIDC_E_ARGUMENT, 0},
      {"NULL with a length of 1", NULL, 1, PRIDC_E_ARGUMENT, 0},
  };
  size_t i;
  for (i = 0; i < ARRAY_SIZE(cases); ++i) {
    uint32_t from_fdn = 0xDEADBEEFu;
    uint32_t from_resdn = 0xDEADBEEFu;
    check_case(cases[i].name);
    CHECK_STATUS(pridc_fdn_to_devid(cases[i].dn, cases[i].length, &from_fdn), cases[i].status);
    CHECK_EQ(from_fdn, cases[i].device_id);
    CHECK_STATUS(pridc_resdn_to_devid(cases[i].dn, cases[i].length, &from_resdn), cases[i].status);
    CHECK_EQ(from_resdn, cases[i].device_id);
  }
  check_case("no place for the result");
  CHECK_STATUS(pridc_fdn_to_devid(TEXT("NE=1"), NULL), PRIDC_E_ARGUMENT);
  CHECK_STATUS(pridc_resdn_to_devid(TEXT("NE=1"), NULL), PRIDC_E_ARGUMENT);
}

/* --- DN to DN, and the parameters --------------------------------------------------------- */

static void dn_to_dn(void) {
  static const struct {
    const char* dn;
    size_t length;
  } cases[] = {
      {TEXT("NE=42,SH=1")},
      {TEXT("")},
      /* Any byte passes through, NUL included. */
      {TEXT("NE=1\0\xff\n")},
  };
  size_t i;
  for (i = 0; i < ARRAY_SIZE(cases); ++i) {
    struct text_call to_fdn = {"pridc_resdn_to_fdn", call_resdn_to_fdn, 0, NULL, 0, NULL, 0, 0};
    struct text_call to_resdn = {"pridc_fdn_to_resdn", call_fdn_to_resdn, 0, NULL, 0, NULL, 0, 0};
    to_fdn.text = to_resdn.text = cases[i].dn;
    to_fdn.text_length = to_resdn.text_length = cases[i].length;
    check_text_out(&to_fdn, cases[i].dn, cases[i].length);
    check_text_out(&to_resdn, cases[i].dn, cases[i].length);
  }

  /* No text, though a length says there is: refused, the empty string out. */
  for (i = 1; i <= 3; i += 2) {
    char buffer[16];
    size_t length = 999;
    check_case(i == 1 ? "NULL with a length of 1" : "NULL with a length");
    memcpy(buffer, "stale", 6);
    CHECK_STATUS(pridc_resdn_to_fdn(NULL, i, buffer, sizeof buffer, &length), PRIDC_E_ARGUMENT);
    CHECK_TEXT(buffer, "");
    CHECK_EQ(length, 0);
    memcpy(buffer, "stale", 6);
    length = 999;
    CHECK_STATUS(pridc_fdn_to_resdn(NULL, i, buffer, sizeof buffer, &length), PRIDC_E_ARGUMENT);
    CHECK_TEXT(buffer, "");
    CHECK_EQ(length, 0);
  }
}

/* The parameters of a converter that no settings were loaded for. */
static void default_parameters(void) {
  const struct text_call separator = {
      "pridc_dn_separator", call_dn_separator, 0, NULL, 0, NULL, 0, 0};
  const struct text_call local_nm = {"pridc_local_nm", call_local_nm, 0, NULL, 0, NULL, 0, 0};
  check_text_out(&separator, TEXT(","));
  check_text_out(&local_nm, TEXT("OS=1"));
}

/* --- batches -----------------------------------------------------------------------------------
 */

static void devids_to_dns(void) {
  static const uint32_t ids[] = {42, 1, 0xFFFFFFFFu, 0xA00000};
  static const uint32_t longest[] = {0x80000000u, 0x80000000u, 0x80000000u};
  struct text_call fdns = {
      "pridc_devids_to_fdns", call_devids_to_fdns, 0, ids, ARRAY_SIZE(ids), NULL, 0, '\n'};
  struct text_call resdns = {
      "pridc_devids_to_resdns", call_devids_to_resdns, 0, ids, ARRAY_SIZE(ids), NULL, 0, '\n'};
  char buffer[ARRAY_SIZE(longest) * (PRIDC_DEVID_DN_MAX + 1)];
  size_t length = 999;

  check_text_out(&fdns, TEXT("NE=42\nOS=1\nNE=-1\nEMS=10485760"));
  check_text_out(&resdns, TEXT("NE=42\nOS=1\nNE=-1\nEMS=10485760"));
  fdns.delimiter = resdns.delimiter = '\0';
  check_text_out(&fdns, TEXT("NE=42\0OS=1\0NE=-1\0EMS=10485760"));
  check_text_out(&resdns, TEXT("NE=42\0OS=1\0NE=-1\0EMS=10485760"));
  fdns.count = resdns.count = 1;
  check_text_out(&fdns, TEXT("NE=42"));
  check_text_out(&resdns, TEXT("NE=42"));
  /* Nothing at all; an empty list may come without an array. */
  fdns.count = resdns.count = 0;
  check_text_out(&fdns, TEXT(""));
  fdns.device_ids = resdns.device_ids = NULL;
  check_text_out(&resdns, TEXT(""));

  /* The size the header promises is enough for the longest DNs. */
  check_case("longest DNs");
  CHECK_STATUS(
      pridc_devids_to_fdns(longest, ARRAY_SIZE(longest), ',', buffer, sizeof buffer, &length),
      PRIDC_OK);
  CHECK_TEXT(buffer, "NE=-2147483648,NE=-2147483648,NE=-2147483648");

  /* Every size of buffer, for DNs long and short: whole DNs are written
     while any DN fits in what is left, and checked one by one after that,
     and neither writes past the size. */
  {
    static const uint32_t mixed[] = {0x80000000u, 42, 0x80000000u, 1, 0xA00000};
    static const char expected[] = "NE=-2147483648\nNE=42\nNE=-2147483648\nOS=1\nEMS=10485760";
    const size_t expected_length = sizeof expected - 1;
    char sized[sizeof expected + 1];
    size_t size;
    check_case("every size of buffer");
    for (size = 0; size <= sizeof expected; ++size) {
      const int fits = size > expected_length;
      size_t k;
      memset(sized, CANARY, sizeof sized);
      length = 999;
      CHECK_STATUS(pridc_devids_to_fdns(mixed, ARRAY_SIZE(mixed), '\n', sized, size, &length),
                   fits ? PRIDC_OK : PRIDC_E_BUFFER);
      CHECK_EQ(length, expected_length);
      if (fits) {
        CHECK_TEXT(sized, expected);
      } else if (size > 0) {
        CHECK_EQ(sized[0], '\0');
      }
      for (k = size; k < sizeof sized; ++k) CHECK_EQ(sized[k], CANARY);
    }
  }

  /* A refused batch reads and writes nothing: the buffer and the length
     keep what they held. A count past the bound is refused before the IDs
     are read, so no array of that size is needed to show it. */
  {
    static const struct {
      const char* name;
      const uint32_t* ids;
      size_t count;
      int has_buffer;
      int status;
    } refused[] = {
        {"no array for a count", NULL, 2, 1, PRIDC_E_ARGUMENT},
        {"a size but no buffer", ids, ARRAY_SIZE(ids), 0, PRIDC_E_ARGUMENT},
        {"a count past the bound", longest, PRIDC_DEVIDS_COUNT_MAX + 1, 1, PRIDC_E_OVERFLOW},
        {"the largest count", longest, SIZE_MAX, 1, PRIDC_E_OVERFLOW},
    };
    size_t i;
    for (i = 0; i < ARRAY_SIZE(refused); ++i) {
      char* const out = refused[i].has_buffer ? buffer : NULL;
      check_case(refused[i].name);
      memcpy(buffer, "stale", 6);
      length = 999;
      CHECK_STATUS(
          pridc_devids_to_fdns(refused[i].ids, refused[i].count, '\n', out, sizeof buffer, &length),
          refused[i].status);
      CHECK_TEXT(buffer, "stale");
      CHECK_EQ(length, 999);
      CHECK_STATUS(pridc_devids_to_resdns(refused[i].ids, refused[i].count, '\n', out,
                                          sizeof buffer, &length),
                   refused[i].status);
      CHECK_TEXT(buffer, "stale");
      CHECK_EQ(length, 999);
    }
  }

  /* The header's bound is the largest count for which the caller's product
     count * (PRIDC_DEVID_DN_MAX + 1) does not wrap. */
  check_case("the bound");
  CHECK_EQ(PRIDC_DEVIDS_COUNT_MAX <= SIZE_MAX / (PRIDC_DEVID_DN_MAX + 1), 1);
  CHECK_EQ(PRIDC_DEVIDS_COUNT_MAX + 1 > SIZE_MAX / (PRIDC_DEVID_DN_MAX + 1), 1);
}

typedef int (*dns_to_devids_function)(const char*, size_t, char, uint32_t*, int*, size_t, size_t*);
typedef int (*dn_to_devid_function)(const char*, size_t, uint32_t*);

#define MAX_BATCH 6

static void dns_to_devids(void) {
  static const struct {
    const char* name;
    const char* dns;
    size_t length;
    char delimiter;
    size_t count;
    int status;
    size_t first_failed;
  } cases[] = {
      {"every DN converts", TEXT("NE=1\nNE=2,SH=3\nOS=1"), '\n', 3, PRIDC_OK, 3},
      {"some fail", TEXT("NE=1\nbad\n\nNE=4\nNE=-1"), '\n', 5, PRIDC_E_CONVERSION, 1},
      {"the last fails", TEXT("NE=1;NE=4294967296"), ';', 2, PRIDC_E_CONVERSION, 1},
      {"NUL as the delimiter", TEXT("NE=1\0NE=2\0\0NE=3"), '\0', 4, PRIDC_E_CONVERSION, 2},
      {"a delimiter at the end is one more DN, an empty one", TEXT("NE=1\n"), '\n', 2,
       PRIDC_E_CONVERSION, 1},
      {"one empty DN", TEXT(""), '\n', 1, PRIDC_E_CONVERSION, 0},
      {"no DN", TEXT(""), '\n', 0, PRIDC_OK, 0},
      {"no DN and no text", NULL, 0, '\n', 0, PRIDC_OK, 0},
      /* A count that disagrees with the text, or that no array of IDs
         could hold, converts nothing and writes nothing, not even
         first_failed (999 is what it held). */
      {"more DNs than the count", TEXT("NE=1\nNE=2\nNE=3"), '\n', 2, PRIDC_E_ARGUMENT, 999},
      {"fewer DNs than the count", TEXT("NE=1\nNE=2"), '\n', 3, PRIDC_E_ARGUMENT, 999},
      {"text but a count of 0", TEXT("NE=1"), '\n', 0, PRIDC_E_ARGUMENT, 999},
      {"no text but a length", NULL, 4, '\n', 1, PRIDC_E_ARGUMENT, 999},
      {"no text but a length of 1", NULL, 1, '\n', 1, PRIDC_E_ARGUMENT, 999},
      {"a count past the bound", TEXT("NE=1"), '\n', PRIDC_DNS_COUNT_MAX + 1, PRIDC_E_OVERFLOW,
       999},
      {"the largest count", TEXT("NE=1\nNE=2"), '\n', SIZE_MAX, PRIDC_E_OVERFLOW, 999},
  };
  static const struct {
    const char* name;
    dns_to_devids_function batch;
    dn_to_devid_function single;
  } functions[] = {
      {"pridc_fdns_to_devids", pridc_fdns_to_devids, pridc_fdn_to_devid},
      {"pridc_resdns_to_devids", pridc_resdns_to_devids, pridc_resdn_to_devid},
  };
  size_t f;
  size_t i;
  size_t k;
  for (f = 0; f < ARRAY_SIZE(functions); ++f) {
    for (i = 0; i < ARRAY_SIZE(cases); ++i) {
      uint32_t ids[MAX_BATCH];
      int statuses[MAX_BATCH];
      uint32_t ids_alone[MAX_BATCH];
      size_t first_failed = 999;
      const char* dn = cases[i].dns;
      const int converts =
          cases[i].status != PRIDC_E_ARGUMENT && cases[i].status != PRIDC_E_OVERFLOW;
      check_case(cases[i].name);
      for (k = 0; k < MAX_BATCH; ++k) {
        ids[k] = ids_alone[k] = 0xDEADBEEFu;
        statuses[k] = 12345;
      }
      CHECK_STATUS(functions[f].batch(cases[i].dns, cases[i].length, cases[i].delimiter, ids,
                                      statuses, cases[i].count, &first_failed),
                   cases[i].status);
      CHECK_EQ(first_failed, cases[i].first_failed);
      /* Each DN converts as it does alone; a refused batch writes nothing. */
      for (k = 0; k < cases[i].count && converts; ++k) {
        const char* const end =
            memchr(dn, cases[i].delimiter, (size_t)(cases[i].dns + cases[i].length - dn));
        const size_t length =
            end != NULL ? (size_t)(end - dn) : (size_t)(cases[i].dns + cases[i].length - dn);
        CHECK_EQ(statuses[k], functions[f].single(dn, length, &ids_alone[k]));
        CHECK_EQ(ids[k], ids_alone[k]);
        dn += length + 1;
      }
      for (k = converts ? cases[i].count : 0; k < MAX_BATCH; ++k) {
        CHECK_EQ(ids[k], 0xDEADBEEFu);
        CHECK_EQ(statuses[k], 12345);
      }
      /* Statuses and first_failed are optional; the result is the same. */
      CHECK_STATUS(functions[f].batch(cases[i].dns, cases[i].length, cases[i].delimiter, ids, NULL,
                                      cases[i].count, NULL),
                   cases[i].status);
    }
    check_case("no array for a count");
    CHECK_STATUS(functions[f].batch(TEXT("NE=1"), '\n', NULL, NULL, 1, NULL), PRIDC_E_ARGUMENT);
#if SIZE_MAX > 0xFFFFFFFFu
    /* Where size_t has 64 bits: a count whose low 32 bits are the text's
       count of DNs disagrees with the text all the same. A count cut to 32
       bits (as an unsigned long is on 64-bit Windows) would agree, and the
       batch would convert. */
    check_case("a count that is the text's in its low 32 bits");
    {
      uint32_t ids[2] = {99, 99};
      size_t first_failed = 999;
      CHECK_STATUS(functions[f].batch(TEXT("NE=1\nNE=2"), '\n', ids, NULL, ((size_t)1 << 32) + 2,
                                      &first_failed),
                   PRIDC_E_ARGUMENT);
      CHECK_EQ(ids[0], 99);
      CHECK_EQ(first_failed, 999);
    }
#endif
  }
}

/* --- text up to its NUL ------------------------------------------------------------------- */

/* PRIDC_NUL_TERMINATED as the length: every function that takes text reads
   it up to its first NUL, and NULL is no text. */
static void nul_terminated(void) {
  static const struct {
    const char* name;
    const char* dn;
    int status;
    uint32_t device_id;
  } cases[] = {
      {"a DN", "NE=42,SH=1", PRIDC_OK, 42},
      /* What follows the NUL is not read: "NE=7" alone. */
      {"up to the first NUL",
       "NE=7\0"
       "9",
       PRIDC_OK, 7},
      {"the empty text", "", PRIDC_E_CONVERSION, 0},
      {"NULL", NULL, PRIDC_E_ARGUMENT, 0},
  };
  size_t i;
  for (i = 0; i < ARRAY_SIZE(cases); ++i) {
    const char* const dn = cases[i].dn;
    const size_t length = dn == NULL ? 0 : strlen(dn);
    const int text_status = dn == NULL ? PRIDC_E_ARGUMENT : PRIDC_OK;
    uint32_t id = 0xDEADBEEFu;
    char buffer[32];
    size_t written = 999;
    check_case(cases[i].name);
    CHECK_STATUS(pridc_fdn_to_devid(dn, PRIDC_NUL_TERMINATED, &id), cases[i].status);
    CHECK_EQ(id, cases[i].device_id);
    id = 0xDEADBEEFu;
    CHECK_STATUS(pridc_resdn_to_devid(dn, PRIDC_NUL_TERMINATED, &id), cases[i].status);
    CHECK_EQ(id, cases[i].device_id);
    CHECK_STATUS(pridc_resdn_to_fdn(dn, PRIDC_NUL_TERMINATED, buffer, sizeof buffer, &written),
                 text_status);
    CHECK_BYTES(buffer, written, dn == NULL ? "" : dn, length);
    written = 999;
    CHECK_STATUS(pridc_fdn_to_resdn(dn, PRIDC_NUL_TERMINATED, buffer, sizeof buffer, &written),
                 text_status);
    CHECK_BYTES(buffer, written, dn == NULL ? "" : dn, length);
  }

  /* The batches count their DNs up to the NUL too. */
  {
    static const struct {
      const char* name;
      const char* dns;
      size_t count;
      int status;
    } batches[] = {
        {"a batch", "NE=1\nOS=1\nNE=-1", 3, PRIDC_OK},
        {"a batch up to the first NUL", "NE=1\nOS=1\0\nNE=3", 2, PRIDC_OK},
        {"a batch of other count", "NE=1\nOS=1\0\nNE=3", 3, PRIDC_E_ARGUMENT},
        {"a batch of one empty DN", "", 1, PRIDC_E_CONVERSION},
        {"no batch", NULL, 0, PRIDC_E_ARGUMENT},
    };
    static const uint32_t expected[] = {1, 1, 0xFFFFFFFFu};
    for (i = 0; i < ARRAY_SIZE(batches); ++i) {
      uint32_t ids[3] = {7, 7, 7};
      size_t j;
      check_case(batches[i].name);
      CHECK_STATUS(pridc_fdns_to_devids(batches[i].dns, PRIDC_NUL_TERMINATED, '\n', ids, NULL,
                                        batches[i].count, NULL),
                   batches[i].status);
      if (batches[i].status == PRIDC_OK) {
        for (j = 0; j < batches[i].count; ++j) CHECK_EQ(ids[j], expected[j]);
      }
      CHECK_STATUS(pridc_resdns_to_devids(batches[i].dns, PRIDC_NUL_TERMINATED, '\n', ids, NULL,
                                          batches[i].count, NULL),
                   batches[i].status);
    }
  }
}

static const struct check_group groups[] = {
    {"library", library},
    {"devid_to_dn", devid_to_dn},
    {"dn_to_devid", dn_to_devid},
    {"dn_to_dn", dn_to_dn},
    {"default_parameters", default_parameters},
    {"devids_to_dns", devids_to_dns},
    {"dns_to_devids", dns_to_devids},
    {"nul_terminated", nul_terminated},
};

int main(int argc, char** argv) { return check_main(argc, argv, groups, ARRAY_SIZE(groups)); }
