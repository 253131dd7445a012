/* The host's own services through the C surface, and the converter by
   handle, called from C. Services can be handed over once per process, so
   each group runs in a process of its own (see CMakeLists.txt).

   The callbacks write what they are asked into one log, a line each, so that
   a check sees the keys, levels, modules, texts and labels in the order the
   converter asked for them. */

#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "Check.h"
#include "ProductResourceIDConvertC.h"
#include "port/TestThreads.h"

#define ARRAY_SIZE(array) (sizeof(array) / sizeof((array)[0]))
#define TEXT(literal) literal, sizeof(literal) - 1

static const char kSeparatorKey[] = "/vorn/eam/dn_separator";
static const char kLocalNmKey[] = "/vorn/eam/dn_localne";

/* --- the log of what the services were asked ------------------------------------- */

static char host_log[16384];

static void log_line(const char* line) {
  const size_t used = strlen(host_log);
  (void)snprintf(host_log + used, sizeof host_log - used, "%s\n", line);
}

static void clear_log(void) { host_log[0] = '\0'; }

/* Checks the log against `expected` and clears it. */
#define CHECK_LOG(expected)         \
  do {                              \
    CHECK_TEXT(host_log, expected); \
    clear_log();                    \
  } while (0)

/* --- callbacks that call the library ------------------------------------------- */

/* A call into the library that a callback makes when its line of the log
   holds `reenter_at` ("lookup /vorn/eam/dn_separator", "enter 1 ...",
   "leave ..."), as a careless host's would: the callback fails when the call
   does, and `reentered` keeps what the call returned. */
static const char* reenter_at = NULL;
static int (*reenter_call)(void) = NULL;
static int reentered = 99;

static int reenter_if_at(const char* line) {
  if (reenter_at == NULL || strstr(line, reenter_at) == NULL) return PRIDC_OK;
  reentered = reenter_call();
  return reentered == PRIDC_OK ? PRIDC_OK : PRIDC_E_SERVICE;
}

/* --- a settings service of the host -------------------------------------------- */

/* The answer to a key: its status, and the value given (when `value` is not
   NULL) with its length. */
struct answer {
  int status;
  const char* value;
  size_t length;
};

static struct answer separator_answer = {PRIDC_E_NOT_FOUND, NULL, 0};
static struct answer local_nm_answer = {PRIDC_E_NOT_FOUND, NULL, 0};
static long lookups = 0;

static int PRIDC_CALL look_up(void* context, const char* key, size_t key_length,
                              pridc_value* value) {
  const struct answer* answer;
  char line[128];
  ++lookups;
  (void)snprintf(line, sizeof line, "lookup %s %u%s", key, (unsigned)key_length,
                 context == &lookups ? "" : " (another context)");
  log_line(line);
  if (reenter_if_at(line) != PRIDC_OK) return PRIDC_E_SERVICE;
  if (strcmp(key, kSeparatorKey) == 0) {
    answer = &separator_answer;
  } else if (strcmp(key, kLocalNmKey) == 0) {
    answer = &local_nm_answer;
  } else {
    return PRIDC_E_NOT_FOUND;
  }
  if (answer->value != NULL) {
    /* A first value is replaced by the second. */
    if (pridc_value_set(value, TEXT("first")) != PRIDC_OK) return PRIDC_E_SERVICE;
    if (pridc_value_set(value, answer->value, answer->length) != PRIDC_OK) return PRIDC_E_SERVICE;
  }
  return answer->status;
}

/* --- a trace service of the host ---------------------------------------------- */

static int lowest_enabled_level = 1;
/* A status for the callbacks to return instead of PRIDC_OK, and when. */
static int failing_status = PRIDC_E_SERVICE;
static int fail_enabled_at_level = 0; /* 0: never */
static const char* fail_record_holding = NULL;
static const char* fail_enter_of = NULL;
static const char* fail_leave_of = NULL;

static int PRIDC_CALL is_enabled(void* context, int level, int module, int* enabled) {
  char line[64];
  (void)context;
  (void)snprintf(line, sizeof line, "enabled %d %d%s", level, module, *enabled ? " (set)" : "");
  log_line(line);
  if (level == fail_enabled_at_level) return failing_status;
  *enabled = level >= lowest_enabled_level;
  return PRIDC_OK;
}

static int PRIDC_CALL record(void* context, int level, int module, const char* text,
                             size_t length) {
  char line[600];
  (void)context;
  (void)snprintf(line, sizeof line, "record %d %d %s%s", level, module, text,
                 strlen(text) == length ? "" : " (length differs)");
  log_line(line);
  if (fail_record_holding != NULL && strstr(text, fail_record_holding) != NULL) {
    return failing_status;
  }
  return PRIDC_OK;
}

/* A frame holds its enter's label, so that leave shows which enter it ends.
   Frames are not reused, so a stale one would show. */
static const char* frames[256];
static size_t frames_made = 0;

static int PRIDC_CALL enter(void* context, int module, const char* label, void** frame) {
  char line[128];
  (void)context;
  (void)snprintf(line, sizeof line, "enter %d %s%s", module, label, *frame ? " (set)" : "");
  log_line(line);
  if (reenter_if_at(line) != PRIDC_OK) return PRIDC_E_SERVICE;
  if (fail_enter_of != NULL && strstr(label, fail_enter_of) != NULL) return failing_status;
  if (frames_made == ARRAY_SIZE(frames)) frames_made = 0;
  frames[frames_made] = label;
  *frame = &frames[frames_made++];
  return PRIDC_OK;
}

static int PRIDC_CALL leave(void* context, void* frame) {
  const char* const label = frame == NULL ? "(null)" : *(const char* const*)frame;
  char line[128];
  (void)context;
  (void)snprintf(line, sizeof line, "leave %s", label);
  log_line(line);
  if (reenter_if_at(line) != PRIDC_OK) return PRIDC_E_SERVICE;
  if (fail_leave_of != NULL && strstr(label, fail_leave_of) != NULL) {
    return failing_status;
  }
  return PRIDC_OK;
}

static int use_host_trace(void) {
  pridc_trace_service service;
  memset(&service, 0, sizeof service);
  service.struct_size = sizeof service;
  service.is_enabled = is_enabled;
  service.record = record;
  service.enter = enter;
  service.leave = leave;
  return pridc_use_trace(&service, NULL);
}

/* The records of making the converter with the default separator and local
   NM: the lookups' code is `code`. */
#define MADE_WITH_DEFAULTS(lookups_and_code)                       \
  "enter 1 ProductResourceIDConvert, instance()\n"                 \
  "enter 1 ProductResourceIDConvert, ProductResourceIDConvert()\n" \
  "leave ProductResourceIDConvert, ProductResourceIDConvert()\n" lookups_and_code

/* --- host_settings -------------------------------------------------------------- */

static void host_settings(void) {
  /* Longer than any buffer a lookup could have been given, with a NUL in it. */
  static char separator[300];
  char buffer[512];
  size_t length = 0;
  uint32_t id = 99;
  char dn[400];
  pridc_converter* converter = NULL;
  pridc_converter* again = NULL;

  memset(separator, '|', sizeof separator);
  separator[1] = '\0';
  separator_answer.status = PRIDC_OK;
  separator_answer.value = separator;
  separator_answer.length = sizeof separator;
  local_nm_answer.status = PRIDC_E_NOT_FOUND;

  check_case("value_set's arguments");
  CHECK_STATUS(pridc_value_set(NULL, TEXT("x")), PRIDC_E_ARGUMENT);

  /* The context comes back to the lookup as it was handed over (look_up
     compares it). On 64-bit Windows a program's statics lie above 4 GiB
     (MinGW's default image base is 0x140000000), so it carries the bits that
     a pointer kept in a long, of 32 bits there, would lose. */
#if defined(_WIN64)
  check_case("the context lies above 4 GiB");
  CHECK_EQ((uintptr_t)(void*)&lookups > 0xFFFFFFFFu, 1);
#endif
  check_case("handed over once");
  CHECK_STATUS(pridc_use_settings(look_up, &lookups), PRIDC_OK);
  CHECK_STATUS(pridc_use_settings(look_up, &lookups), PRIDC_E_STATE);
  CHECK_STATUS(pridc_use_settings(NULL, NULL), PRIDC_E_STATE);
  CHECK_EQ(lookups, 0);

  /* The converter asks both keys, once each, in order; an absent one keeps
     its default, a found one is taken whole. */
  check_case("the first instance");
  CHECK_STATUS(pridc_converter_instance(&converter), PRIDC_OK);
  CHECK_LOG("lookup /vorn/eam/dn_separator 22\nlookup /vorn/eam/dn_localne 20\n");
  CHECK_STATUS(pridc_converter_dn_separator(converter, buffer, sizeof buffer, &length), PRIDC_OK);
  CHECK_BYTES(buffer, length, separator, sizeof separator);
  CHECK_STATUS(pridc_local_nm(buffer, sizeof buffer, &length), PRIDC_OK);
  CHECK_TEXT(buffer, "OS=1");
  /* "NE=7", the separator, "SH=1": each literal with its NUL, which the
     next piece overwrites. */
  memcpy(dn, "NE=7", 5);
  memcpy(dn + 4, separator, sizeof separator);
  memcpy(dn + 4 + sizeof separator, "SH=1", 5);
  CHECK_STATUS(pridc_fdn_to_devid(dn, 8 + sizeof separator, &id), PRIDC_OK);
  CHECK_EQ(id, 7);
  /* A batch reads its DNs at the same separator, all of it: the DN above;
     one whose first component, before the separator, has no '='; and one
     that holds the separator's first byte alone, which splits nothing. */
  check_case("a batch at the separator");
  {
    char dns[2 * sizeof separator + 32];
    size_t at = 0;
    uint32_t ids[3] = {99, 99, 99};
    size_t first_failed = 99;
    /* Each literal with its NUL, which the next piece overwrites. */
    memcpy(dns, dn, 8 + sizeof separator);
    at += 8 + sizeof separator;
    memcpy(dns + at, "\nA", 3);
    at += 2;
    memcpy(dns + at, separator, sizeof separator);
    at += sizeof separator;
    memcpy(dns + at, "NE=8\nNE|=5", 11);
    at += 10;
    CHECK_STATUS(pridc_fdns_to_devids(dns, at, '\n', ids, NULL, 3, &first_failed),
                 PRIDC_E_CONVERSION);
    CHECK_EQ(first_failed, 1);
    CHECK_EQ(ids[0], 7);
    CHECK_EQ(ids[1], 0);
    CHECK_EQ(ids[2], 5);
  }

  check_case("too late");
  CHECK_STATUS(use_host_trace(), PRIDC_E_STATE);
  CHECK_STATUS(pridc_converter_instance(&again), PRIDC_OK);
  CHECK(again == converter);
  CHECK_EQ(lookups, 2);

  /* After destroy the next instance asks again: found without a value is
     the empty text. */
  check_case("asked again after destroy");
  separator_answer.status = PRIDC_E_NOT_FOUND;
  local_nm_answer.status = PRIDC_OK;
  local_nm_answer.value = NULL;
  CHECK_STATUS(pridc_converter_destroy(), PRIDC_OK);
  clear_log();
  CHECK_STATUS(pridc_dn_separator(buffer, sizeof buffer, &length), PRIDC_OK);
  CHECK_LOG("lookup /vorn/eam/dn_separator 22\nlookup /vorn/eam/dn_localne 20\n");
  CHECK_TEXT(buffer, ",");
  CHECK_STATUS(pridc_local_nm(buffer, sizeof buffer, &length), PRIDC_OK);
  CHECK_BYTES(buffer, length, "", 0);
  CHECK_STATUS(pridc_use_settings(look_up, &lookups), PRIDC_E_STATE);
}

/* --- host_trace ------------------------------------------------------------------ */

static void host_trace(void) {
  pridc_trace_service service;
  pridc_converter* converter = NULL;
  char buffer[64];
  uint32_t id = 99;
  int result = 99;
  long long_result = 99;

  check_case("the service's arguments");
  memset(&service, 0, sizeof service);
  CHECK_STATUS(pridc_use_trace(NULL, NULL), PRIDC_E_ARGUMENT);
  service.struct_size = sizeof service - 1;
  CHECK_STATUS(pridc_use_trace(&service, NULL), PRIDC_E_ARGUMENT);

  check_case("handed over once");
  lowest_enabled_level = 2;
  CHECK_STATUS(use_host_trace(), PRIDC_OK);
  CHECK_STATUS(use_host_trace(), PRIDC_E_STATE);
  CHECK_LOG("");

  /* Settings of the default service, with nothing loaded: code 2. */
  check_case("making the converter");
  CHECK_STATUS(pridc_converter_instance(&converter), PRIDC_OK);
  CHECK_LOG(
      MADE_WITH_DEFAULTS("enabled 3 1\n"
                         "record 3 1 GetNEParameterFromXml :  m_strNEDNSeparator = ,, iRet=2\n"
                         "enabled 3 1\n"
                         "record 3 1 GetNEParameterFromXml :  m_strLocalNM = OS=1, iRet=2\n"
                         "enabled 2 1\n"
                         "record 2 1 ProductResourceIDConvert, GetNEParameterFromXml()! return 2\n"
                         "leave ProductResourceIDConvert, instance()\n"));

  /* Level 1 is off: asked, and nothing formatted or recorded. */
  check_case("a level that is off");
  CHECK_STATUS(
      pridc_converter_resdn_to_fdn(converter, TEXT("NE=1"), buffer, sizeof buffer, NULL, &result),
      PRIDC_OK);
  CHECK_EQ(result, 0);
  CHECK_TEXT(buffer, "NE=1");
  CHECK_LOG(
      "enabled 1 1\n"
      "enter 1 ProductResourceIDConvert, oid2Fdn()\n"
      "leave ProductResourceIDConvert, oid2Fdn()\n"
      "enabled 1 1\n");

  check_case("a failure's records");
  CHECK_STATUS(pridc_fdn_to_devid(TEXT("x"), &id), PRIDC_E_CONVERSION);
  CHECK_EQ(id, 0);
  CHECK_LOG(
      "enabled 5 1\n"
      "record 5 1 AdpResDN2DevID: get DevID failed! strResDN(x)\n"
      "enabled 5 1\n"
      "record 5 1 ProductResourceIDConvert::AdpFDN2DevID return error, strFdn=x, iRet=-1\n");

  /* A batch leaves the records of its DNs that fail, as each alone leaves
     them, and none for those that convert; a batch refused for its count
     converts nothing and so leaves none. */
  check_case("a batch's records");
  {
    uint32_t ids[3];
    CHECK_STATUS(pridc_fdns_to_devids(TEXT("NE=1\nx\nNE=2"), '\n', ids, NULL, 3, NULL),
                 PRIDC_E_CONVERSION);
    CHECK_LOG(
        "enabled 5 1\n"
        "record 5 1 AdpResDN2DevID: get DevID failed! strResDN(x)\n"
        "enabled 5 1\n"
        "record 5 1 ProductResourceIDConvert::AdpFDN2DevID return error, strFdn=x, iRet=-1\n");
    CHECK_STATUS(pridc_resdns_to_devids(TEXT("y\nNE=1"), '\n', ids, NULL, 2, NULL),
                 PRIDC_E_CONVERSION);
    CHECK_LOG(
        "enabled 5 1\n"
        "record 5 1 AdpResDN2DevID: get DevID failed! strResDN(y)\n");
    CHECK_STATUS(pridc_fdns_to_devids(TEXT("x\nNE=1\nx"), '\n', ids, NULL, 2, NULL),
                 PRIDC_E_ARGUMENT);
    CHECK_LOG("");
  }

  check_case("a second initialize, finalize and destroy");
  CHECK_STATUS(pridc_converter_initialize(converter, NULL, &long_result), PRIDC_OK);
  CHECK_EQ(long_result, 0);
  CHECK_STATUS(pridc_converter_finalize(converter, &long_result), PRIDC_OK);
  CHECK_EQ(long_result, 0);
  CHECK_STATUS(pridc_converter_destroy(), PRIDC_OK);
  CHECK_LOG(
      "enabled 5 1\n"
      "record 5 1 @@@ProductResourceIDConvert::initialize return 0 for isInit = true\n"
      "enter 1 ProductResourceIDConvert, finalize()\n"
      "leave ProductResourceIDConvert, finalize()\n"
      "enter 1 ProductResourceIDConvert, destroy()\n"
      "enter 1 ProductResourceIDConvert, ~ProductResourceIDConvert()\n"
      "leave ProductResourceIDConvert, ~ProductResourceIDConvert()\n"
      "leave ProductResourceIDConvert, destroy()\n");
}

/* --- service_codes ---------------------------------------------------------------- */

/* A lookup that gives the service's own code: what it returns, the code, and
   the value given (none when `value` is NULL). */
struct coded_answer {
  int status;
  int code;
  const char* value;
};

static struct coded_answer coded_answers[2]; /* the separator's, the local NM's */

/* Logs the value the lookup starts from, gives a code (a first one replaced
   by the second) and the value, and checks that the value then reads back. */
static int PRIDC_CALL look_up_with_code(void* context, const char* key, size_t key_length,
                                        pridc_value* value) {
  const struct coded_answer* answer = &coded_answers[strcmp(key, kSeparatorKey) == 0 ? 0 : 1];
  const char* current = NULL;
  size_t current_length = 0;
  char line[128];
  (void)context;
  (void)key_length;
  if (pridc_value_set_code(NULL, 0) != PRIDC_E_ARGUMENT ||
      pridc_value_get(NULL, &current, &current_length) != PRIDC_E_ARGUMENT ||
      pridc_value_get(value, NULL, &current_length) != PRIDC_E_ARGUMENT ||
      pridc_value_get(value, &current, NULL) != PRIDC_E_ARGUMENT ||
      pridc_value_get(value, &current, &current_length) != PRIDC_OK) {
    return PRIDC_E_SERVICE;
  }
  (void)snprintf(line, sizeof line, "lookup %s holds '%s' %u", key, current,
                 (unsigned)current_length);
  log_line(line);
  if (pridc_value_set_code(value, ~answer->code) != PRIDC_OK ||
      pridc_value_set_code(value, answer->code) != PRIDC_OK) {
    return PRIDC_E_SERVICE;
  }
  if (answer->value != NULL) {
    const size_t length = strlen(answer->value);
    if (pridc_value_set(value, answer->value, length) != PRIDC_OK ||
        pridc_value_get(value, &current, &current_length) != PRIDC_OK || current_length != length ||
        memcmp(current, answer->value, length) != 0 || current[length] != '\0') {
      return PRIDC_E_SERVICE;
    }
  }
  return answer->status;
}

/* The records of making the converter when the lookups gave these codes and
   left these values. */
static const char* made_with(int separator_code, const char* separator, int local_nm_code,
                             const char* local_nm) {
  static char expected[1024];
  (void)snprintf(
      expected, sizeof expected,
      MADE_WITH_DEFAULTS("lookup /vorn/eam/dn_separator holds ',' 1\n"
                         "enabled 3 1\n"
                         "record 3 1 GetNEParameterFromXml :  m_strNEDNSeparator = %s, iRet=%d\n"
                         "lookup /vorn/eam/dn_localne holds 'OS=1' 4\n"
                         "enabled 3 1\n"
                         "record 3 1 GetNEParameterFromXml :  m_strLocalNM = %s, iRet=%d\n"
                         "enabled 2 1\n"
                         "record 2 1 ProductResourceIDConvert, GetNEParameterFromXml()! return %d\n"
                         "leave ProductResourceIDConvert, instance()\n"),
      separator, separator_code, local_nm, local_nm_code, local_nm_code);
  return expected;
}

static void service_codes(void) {
  /* Codes of both signs, each with a value and without; a value not given
     leaves the default, even with code 0; PRIDC_E_NOT_FOUND means what
     PRIDC_OK does, as the code decides. */
  static const struct {
    struct coded_answer separator;
    struct coded_answer local_nm;
    const char* expected_separator;
    const char* expected_local_nm;
  } cases[] = {
      {{PRIDC_OK, 4, ";"}, {PRIDC_OK, -1, "OS=5"}, ";", "OS=5"},
      {{PRIDC_OK, 0, NULL}, {PRIDC_OK, INT_MIN, NULL}, ",", "OS=1"},
      {{PRIDC_E_NOT_FOUND, 0, "/"}, {PRIDC_OK, INT_MAX, ""}, "/", ""},
      {{PRIDC_E_NOT_FOUND, 7, NULL}, {PRIDC_E_NOT_FOUND, -7, "OS=9"}, ",", "OS=9"},
  };
  pridc_converter* converter = NULL;
  pridc_converter* copy = NULL;
  char buffer[64];
  size_t length = 0;
  size_t i;

  lowest_enabled_level = 2;
  CHECK_STATUS(pridc_use_settings(look_up_with_code, NULL), PRIDC_OK);
  CHECK_STATUS(use_host_trace(), PRIDC_OK);

  for (i = 0; i < ARRAY_SIZE(cases); ++i) {
    char name[64];
    (void)snprintf(name, sizeof name, "codes %d and %d", cases[i].separator.code,
                   cases[i].local_nm.code);
    check_case(name);
    coded_answers[0] = cases[i].separator;
    coded_answers[1] = cases[i].local_nm;
    CHECK_STATUS(pridc_converter_destroy(), PRIDC_OK);
    clear_log();
    CHECK_STATUS(pridc_converter_instance(&converter), PRIDC_OK);
    CHECK_LOG(made_with(cases[i].separator.code, cases[i].expected_separator,
                        cases[i].local_nm.code, cases[i].expected_local_nm));
    CHECK_STATUS(pridc_converter_dn_separator(converter, buffer, sizeof buffer, &length), PRIDC_OK);
    CHECK_TEXT(buffer, cases[i].expected_separator);
    CHECK_STATUS(pridc_converter_local_nm(converter, buffer, sizeof buffer, &length), PRIDC_OK);
    CHECK_TEXT(buffer, cases[i].expected_local_nm);
  }

  /* A failure after a code is a failure still, and its value is written
     all the same: a copy whose initialize read the parameters shows it. */
  check_case("a code and then a failure");
  CHECK_STATUS(pridc_converter_copy(converter, &copy), PRIDC_OK);
  CHECK_STATUS(pridc_converter_destroy(), PRIDC_OK);
  coded_answers[0].status = PRIDC_OK;
  coded_answers[1].status = PRIDC_E_SERVICE;
  coded_answers[1].value = "OS=4";
  CHECK_STATUS(pridc_converter_initialize(copy, NULL, NULL), PRIDC_E_SERVICE);
  CHECK_STATUS(pridc_converter_local_nm(copy, buffer, sizeof buffer, &length), PRIDC_OK);
  CHECK_TEXT(buffer, "OS=4");
  CHECK_STATUS(pridc_converter_release(copy), PRIDC_OK);
  /* Nothing is made, and the next call asks again. */
  coded_answers[1].status = 12345;
  CHECK_STATUS(pridc_local_nm(buffer, sizeof buffer, &length), PRIDC_E_SERVICE);
  coded_answers[1].status = PRIDC_OK;
  CHECK_STATUS(pridc_local_nm(buffer, sizeof buffer, &length), PRIDC_OK);
  CHECK_TEXT(buffer, "OS=4");
}

/* --- failing_services ------------------------------------------------------------- */

/* Every output as after a failure, and the status. */
static void check_calls_fail_with(int status) {
  char buffer[32] = "stale";
  size_t length = 99;
  uint32_t id = 99;
  pridc_converter* converter = (pridc_converter*)buffer;
  CHECK_STATUS(pridc_converter_instance(&converter), status);
  CHECK(converter == NULL);
  CHECK_STATUS(pridc_devid_to_fdn(42, buffer, sizeof buffer, &length), status);
  CHECK_TEXT(buffer, "");
  CHECK_EQ(length, 0);
  CHECK_STATUS(pridc_fdn_to_devid(TEXT("NE=5"), &id), status);
  CHECK_EQ(id, 0);
}

static void failing_services(void) {
  static const int failures[] = {PRIDC_E_SERVICE, PRIDC_E_BUFFER, PRIDC_E_MEMORY, 12345, -12345};
  pridc_converter* converter = NULL;
  char buffer[32];
  uint32_t id = 99;
  long long_result = 99;
  size_t i;

  CHECK_STATUS(pridc_use_settings(look_up, &lookups), PRIDC_OK);
  CHECK_STATUS(use_host_trace(), PRIDC_OK);

  /* A lookup that fails, or answers what no lookup answers: nothing is
     made, and the next call asks again. */
  for (i = 0; i < ARRAY_SIZE(failures); ++i) {
    char name[64];
    (void)snprintf(name, sizeof name, "a lookup that returns %d", failures[i]);
    check_case(name);
    separator_answer.status = failures[i];
    lookups = 0;
    check_calls_fail_with(PRIDC_E_SERVICE);
    CHECK_EQ(lookups, 3);
  }
  clear_log();

  check_case("the lookup works again");
  separator_answer.status = PRIDC_E_NOT_FOUND;
  lookups = 0;
  CHECK_STATUS(pridc_converter_instance(&converter), PRIDC_OK);
  CHECK_EQ(lookups, 2);
  clear_log();

  /* A record that fails fails the conversion that traced it, and no other. */
  check_case("a record that fails");
  fail_record_holding = "bad-dn";
  CHECK_STATUS(pridc_fdn_to_devid(TEXT("bad-dn"), &id), PRIDC_E_SERVICE);
  CHECK_EQ(id, 0);
  CHECK_STATUS(pridc_fdn_to_devid(TEXT("good-dn"), &id), PRIDC_E_CONVERSION);
  CHECK_STATUS(pridc_converter_fdn_to_devid(converter, TEXT("NE=3"), &id, NULL), PRIDC_OK);
  CHECK_EQ(id, 3);
  fail_record_holding = NULL;

  check_case("is_enabled that fails");
  fail_enabled_at_level = 1;
  CHECK_STATUS(
      pridc_converter_resdn_to_fdn(converter, TEXT("NE=4"), buffer, sizeof buffer, NULL, NULL),
      PRIDC_E_SERVICE);
  CHECK_TEXT(buffer, "");
  fail_enabled_at_level = 0;
  CHECK_STATUS(
      pridc_converter_resdn_to_fdn(converter, TEXT("NE=4"), buffer, sizeof buffer, NULL, NULL),
      PRIDC_OK);
  CHECK_TEXT(buffer, "NE=4");

  check_case("enter that fails");
  fail_enter_of = "finalize";
  long_result = 99;
  clear_log();
  CHECK_STATUS(pridc_converter_finalize(converter, &long_result), PRIDC_E_SERVICE);
  CHECK_EQ(long_result, 99);
  /* No frame was made, so there is no leave. */
  CHECK_LOG("enter 1 ProductResourceIDConvert, finalize()\n");
  fail_enter_of = NULL;

  check_case("leave that fails");
  fail_leave_of = "finalize";
  CHECK_STATUS(pridc_converter_finalize(converter, &long_result), PRIDC_E_SERVICE);
  fail_leave_of = NULL;
  CHECK_STATUS(pridc_converter_finalize(converter, &long_result), PRIDC_OK);
  CHECK_EQ(long_result, 0);

  /* A leave that fails while the call fails anyway: the first failure is
     the status, and the frames still pair up. */
  check_case("leave that fails on a failing call");
  fail_leave_of = "instance";
  separator_answer.status = PRIDC_E_SERVICE;
  CHECK_STATUS(pridc_converter_destroy(), PRIDC_OK);
  clear_log();
  CHECK_STATUS(pridc_converter_instance(&converter), PRIDC_E_SERVICE);
  CHECK_LOG(
      MADE_WITH_DEFAULTS("lookup /vorn/eam/dn_separator 22\n"
                         "enter 1 ProductResourceIDConvert, ~ProductResourceIDConvert()\n"
                         "leave ProductResourceIDConvert, ~ProductResourceIDConvert()\n"
                         "leave ProductResourceIDConvert, instance()\n"));
  fail_leave_of = NULL;

  /* The converter is gone when the destructor's trace fails. */
  check_case("destroy whose trace fails");
  separator_answer.status = PRIDC_E_NOT_FOUND;
  CHECK_STATUS(pridc_converter_instance(&converter), PRIDC_OK);
  fail_enter_of = "~";
  CHECK_STATUS(pridc_converter_destroy(), PRIDC_E_SERVICE);
  fail_enter_of = NULL;
  lookups = 0;
  CHECK_STATUS(pridc_converter_instance(&converter), PRIDC_OK);
  CHECK_EQ(lookups, 2);

  /* A service that fails once the work is done leaves nothing of it: a
     leave of instance() that fails on the call that made the converter
     (which stays made), and a record that fails in a batch after a DN
     converted. */
  check_case("a leave that fails after the converter was made");
  fail_leave_of = "instance";
  CHECK_STATUS(pridc_converter_destroy(), PRIDC_OK);
  id = 99;
  CHECK_STATUS(pridc_fdn_to_devid(TEXT("NE=5"), &id), PRIDC_E_SERVICE);
  CHECK_EQ(id, 0);
  CHECK_STATUS(pridc_converter_destroy(), PRIDC_OK);
  {
    size_t length = 99;
    strcpy(buffer, "stale");
    CHECK_STATUS(pridc_devid_to_fdn(5, buffer, sizeof buffer, &length), PRIDC_E_SERVICE);
    CHECK_TEXT(buffer, "");
    CHECK_EQ(length, 0);
  }
  CHECK_STATUS(pridc_converter_destroy(), PRIDC_OK);
  converter = (pridc_converter*)buffer;
  CHECK_STATUS(pridc_converter_instance(&converter), PRIDC_E_SERVICE);
  CHECK(converter == NULL);
  fail_leave_of = NULL;
  CHECK_STATUS(pridc_fdn_to_devid(TEXT("NE=5"), &id), PRIDC_OK);
  CHECK_EQ(id, 5);

  check_case("a batch whose later record fails");
  fail_record_holding = "bad-dn";
  {
    uint32_t ids[3] = {99, 99, 99};
    int statuses[3] = {99, 99, 99};
    size_t first_failed = 99;
    size_t dn;
    CHECK_STATUS(
        pridc_fdns_to_devids(TEXT("NE=1\nbad-dn\nNE=3"), '\n', ids, statuses, 3, &first_failed),
        PRIDC_E_SERVICE);
    for (dn = 0; dn < ARRAY_SIZE(ids); ++dn) {
      CHECK_EQ(ids[dn], 0);
      CHECK_STATUS(statuses[dn], PRIDC_E_SERVICE);
    }
    CHECK_EQ(first_failed, 0);
  }
  fail_record_holding = NULL;
}

/* --- null_members ------------------------------------------------------------------ */

static long sink_records = 0;

static void PRIDC_CALL count_record(void* context, const char* text, size_t length) {
  (void)context;
  (void)text;
  (void)length;
  ++sink_records;
}

/* NULL callbacks leave their parts with the default services. */
static void null_members(void) {
  pridc_trace_service service;
  char buffer[32];
  uint32_t id = 99;

  CHECK_STATUS(pridc_use_settings(NULL, NULL), PRIDC_OK);
  CHECK_STATUS(pridc_use_settings(look_up, &lookups), PRIDC_E_STATE);
  memset(&service, 0, sizeof service);
  service.struct_size = sizeof service;
  service.record = record;
  CHECK_STATUS(pridc_use_trace(&service, NULL), PRIDC_OK);
  CHECK_STATUS(pridc_trace_to_sink(count_record, NULL), PRIDC_OK);
  CHECK_STATUS(pridc_trace_level(5), PRIDC_OK);

  /* The default threshold decides, the host's record writes; the function
     traces are the default's, at level 1, below the threshold. */
  CHECK_STATUS(pridc_dn_separator(buffer, sizeof buffer, NULL), PRIDC_OK);
  CHECK_TEXT(buffer, ",");
  CHECK_STATUS(pridc_fdn_to_devid(TEXT("x"), &id), PRIDC_E_CONVERSION);
  CHECK_LOG(
      "record 5 1 AdpResDN2DevID: get DevID failed! strResDN(x)\n"
      "record 5 1 ProductResourceIDConvert::AdpFDN2DevID return error, strFdn=x, iRet=-1\n");
  CHECK_STATUS(pridc_trace_level(1), PRIDC_OK);
  CHECK_STATUS(pridc_converter_destroy(), PRIDC_OK);
  CHECK_EQ(sink_records, 4);
  CHECK_LOG("");
  CHECK_EQ(lookups, 0);
}

/* --- handle --------------------------------------------------------------------- */

static void handle(void) {
  pridc_converter* converter = NULL;
  pridc_converter* same = NULL;
  pridc_converter* copy = NULL;
  char buffer[64];
  char small[4];
  size_t length = 0;
  uint32_t id = 99;
  int result = 99;
  long long_result = 99;

  check_case("NULL handles");
  CHECK_STATUS(pridc_converter_instance(NULL), PRIDC_E_ARGUMENT);
  CHECK_STATUS(pridc_converter_devid_to_fdn(NULL, 1, buffer, sizeof buffer, &length, &result),
               PRIDC_E_ARGUMENT);
  CHECK_EQ(length, 0);
  CHECK_STATUS(pridc_converter_fdn_to_devid(NULL, TEXT("NE=1"), &id, NULL), PRIDC_E_ARGUMENT);
  CHECK_EQ(id, 0);
  CHECK_STATUS(pridc_converter_copy(NULL, &copy), PRIDC_E_ARGUMENT);
  CHECK(copy == NULL);
  CHECK_STATUS(pridc_converter_release(NULL), PRIDC_E_ARGUMENT);
  CHECK_STATUS(pridc_converter_finalize(NULL, &long_result), PRIDC_E_ARGUMENT);
  CHECK_STATUS(pridc_converter_local_nm(NULL, buffer, sizeof buffer, NULL), PRIDC_E_ARGUMENT);

  check_case("the one converter");
  CHECK_STATUS(pridc_converter_instance(&converter), PRIDC_OK);
  CHECK_STATUS(pridc_converter_instance(&same), PRIDC_OK);
  CHECK(converter != NULL && converter == same);
  CHECK_STATUS(pridc_converter_release(converter), PRIDC_E_ARGUMENT);
  CHECK_STATUS(pridc_converter_fdn_to_devid(converter, NULL, 1, &id, NULL), PRIDC_E_ARGUMENT);

  check_case("conversions");
  CHECK_STATUS(
      pridc_converter_devid_to_fdn(converter, 0xA00000u, buffer, sizeof buffer, &length, &result),
      PRIDC_OK);
  CHECK_BYTES(buffer, length, "EMS=10485760", 12);
  CHECK_EQ(result, 0);
  CHECK_STATUS(
      pridc_converter_devid_to_resdn(converter, 4294967295u, buffer, sizeof buffer, &length, NULL),
      PRIDC_OK);
  CHECK_TEXT(buffer, "NE=-1");
  CHECK_STATUS(pridc_converter_resdn_to_devid(converter, TEXT("NE=-1"), &id, &result), PRIDC_OK);
  CHECK_EQ(id, 4294967295u);
  result = 99;
  CHECK_STATUS(pridc_converter_fdn_to_devid(converter, TEXT("NE"), &id, &result),
               PRIDC_E_CONVERSION);
  CHECK_EQ(id, 0);
  CHECK_EQ(result, -1);
  CHECK_STATUS(pridc_converter_fdn_to_resdn(converter, TEXT("NE=1\0x"), buffer, sizeof buffer,
                                            &length, &result),
               PRIDC_OK);
  CHECK_BYTES(buffer, length, "NE=1\0x", 6);
  CHECK_STATUS(pridc_converter_resource_id_to_fdn(converter, TEXT("NE=2"), buffer, sizeof buffer,
                                                  &length, &long_result),
               PRIDC_OK);
  CHECK_TEXT(buffer, "NE=2");
  CHECK_EQ(long_result, 0);
  long_result = 99;
  CHECK_STATUS(pridc_converter_fdn_to_resource_id(converter, NULL, 0, buffer, sizeof buffer,
                                                  &length, &long_result),
               PRIDC_OK);
  CHECK_BYTES(buffer, length, "", 0);
  CHECK_EQ(long_result, 0);
  CHECK_STATUS(
      pridc_converter_resdn_to_fdn(converter, TEXT("NE=12345"), small, sizeof small, &length, NULL),
      PRIDC_E_BUFFER);
  CHECK_EQ(length, 8);
  CHECK_TEXT(small, "");

  check_case("initialize and finalize");
  CHECK_STATUS(pridc_converter_initialize(converter, buffer, &long_result), PRIDC_OK);
  CHECK_EQ(long_result, 0);
  long_result = 99;
  CHECK_STATUS(pridc_converter_finalize(converter, &long_result), PRIDC_OK);
  CHECK_EQ(long_result, 0);
  CHECK_STATUS(pridc_converter_finalize(converter, NULL), PRIDC_OK);

  /* A copy is an object of its own: it outlives the one converter. */
  check_case("copies");
  CHECK_STATUS(pridc_converter_copy(converter, &copy), PRIDC_OK);
  CHECK(copy != NULL && copy != converter);
  CHECK_STATUS(pridc_converter_destroy(), PRIDC_OK);
  CHECK_STATUS(pridc_converter_dn_separator(copy, buffer, sizeof buffer, &length), PRIDC_OK);
  CHECK_TEXT(buffer, ",");
  CHECK_STATUS(pridc_converter_fdn_to_devid(copy, TEXT("NE=8,SH=1"), &id, NULL), PRIDC_OK);
  CHECK_EQ(id, 8);
  CHECK_STATUS(pridc_converter_instance(&converter), PRIDC_OK);
  CHECK_STATUS(pridc_converter_assign(copy, converter), PRIDC_OK);
  CHECK_STATUS(pridc_converter_assign(NULL, converter), PRIDC_E_ARGUMENT);
  CHECK_STATUS(pridc_converter_local_nm(copy, buffer, sizeof buffer, &length), PRIDC_OK);
  CHECK_TEXT(buffer, "OS=1");
  CHECK_STATUS(pridc_converter_release(copy), PRIDC_OK);

  /* The handle-free functions make the converter again after destroy. */
  check_case("destroy twice, and again");
  CHECK_STATUS(pridc_converter_destroy(), PRIDC_OK);
  CHECK_STATUS(pridc_converter_destroy(), PRIDC_OK);
  CHECK_STATUS(pridc_fdn_to_devid(TEXT("NE=9"), &id), PRIDC_OK);
  CHECK_EQ(id, 9);
}

/* --- threads ------------------------------------------------------------------ */

#define MAX_THREADS 8
#define ROUNDS 50

/* What each thread saw; written by that thread alone (the records by the
   thread that traced them, which is the one whose DN they name). */
struct worker {
  int index;
  pridc_converter* converter;
  long ok;
  long failed_service;
  long other;
  long records;
};

static struct worker workers[MAX_THREADS];

static int PRIDC_CALL count_thread_record(void* context, int level, int module, const char* text,
                                          size_t length) {
  const char* const tag = strstr(text, "thread-");
  int index = -1;
  (void)context;
  (void)level;
  (void)module;
  (void)length;
  if (tag != NULL && sscanf(tag, "thread-%d", &index) == 1 && index >= 0 && index < MAX_THREADS) {
    ++workers[index].records;
  }
  /* Each thread's odd DNs hold "bad": those records fail. */
  return strstr(text, "bad") != NULL ? PRIDC_E_SERVICE : PRIDC_OK;
}

static void make_instance(void* arg) {
  struct worker* const worker = (struct worker*)arg;
  if (pridc_converter_instance(&worker->converter) != PRIDC_OK) worker->converter = NULL;
}

static void convert(void* arg) {
  struct worker* const worker = (struct worker*)arg;
  int round;
  for (round = 0; round < ROUNDS; ++round) {
    char dn[32];
    uint32_t id = 99;
    int status;
    const int bad = round % 2;
    (void)snprintf(dn, sizeof dn, bad ? "thread-%d-bad" : "NE=%d", worker->index);
    status = pridc_converter_fdn_to_devid(worker->converter, dn, strlen(dn), &id, NULL);
    if (bad && status == PRIDC_E_SERVICE && id == 0) {
      ++worker->failed_service;
    } else if (!bad && status == PRIDC_OK && id == (uint32_t)worker->index) {
      ++worker->ok;
    } else {
      ++worker->other;
    }
  }
}

static void threads(void) {
  pridc_trace_service service;
  void* args[MAX_THREADS];
  int thread;

  CHECK_STATUS(pridc_use_settings(look_up, &lookups), PRIDC_OK);
  memset(&service, 0, sizeof service);
  service.struct_size = sizeof service;
  service.record = count_thread_record;
  CHECK_STATUS(pridc_use_trace(&service, NULL), PRIDC_OK);
  CHECK_STATUS(pridc_trace_level(5), PRIDC_OK);
  for (thread = 0; thread < MAX_THREADS; ++thread) {
    workers[thread].index = thread;
    args[thread] = &workers[thread];
  }

  /* The first instance from many threads at once makes one converter, which
     asks each key once. */
  check_case("the first instance from every thread");
  CHECK_EQ(test_threads_run(make_instance, args, MAX_THREADS), 0);
  for (thread = 0; thread < MAX_THREADS; ++thread) {
    CHECK(workers[thread].converter != NULL && workers[thread].converter == workers[0].converter);
  }
  CHECK_EQ(lookups, 2);

  /* Failing records on every thread fail those calls alone. */
  check_case("failing records on every thread");
  CHECK_EQ(test_threads_run(convert, args, MAX_THREADS), 0);
  for (thread = 0; thread < MAX_THREADS; ++thread) {
    CHECK_EQ(workers[thread].ok, ROUNDS / 2);
    CHECK_EQ(workers[thread].failed_service, ROUNDS / 2);
    CHECK_EQ(workers[thread].other, 0);
    /* The first record of a failure fails, so the second is never made. */
    CHECK_EQ(workers[thread].records, ROUNDS / 2);
  }
}

/* --- reentry ---------------------------------------------------------------------- */

static int convert_a_device_id(void) {
  char fdn[PRIDC_DEVID_DN_MAX + 1];
  return pridc_devid_to_fdn(42, fdn, sizeof fdn, NULL);
}

static int make_the_converter(void) {
  pridc_converter* converter = NULL;
  return pridc_converter_instance(&converter);
}

static int set_the_trace_level(void) { return pridc_trace_level(5); }

/* A callback that calls the library to make or destroy the converter while
   the library makes or destroys it (holding the lock that guards it) is
   refused at once, never left to wait for itself; the call that caused the
   callback fails, and the next one works. */
static void reentry(void) {
  static const struct {
    const char* at;
    int (*call)(void);
    int destroying; /* the callback comes while destroy() runs */
  } cases[] = {
      {"lookup /vorn/eam/dn_separator", convert_a_device_id, 0},
      {"lookup /vorn/eam/dn_localne", make_the_converter, 0},
      {"lookup /vorn/eam/dn_separator", pridc_converter_destroy, 0},
      {"enter 1 ProductResourceIDConvert, ProductResourceIDConvert()", convert_a_device_id, 0},
      {"leave ProductResourceIDConvert, ~ProductResourceIDConvert()", make_the_converter, 1},
      {"leave ProductResourceIDConvert, ~ProductResourceIDConvert()", convert_a_device_id, 1},
      {"enter 1 ProductResourceIDConvert, ~ProductResourceIDConvert()", pridc_converter_destroy, 1},
  };
  char name[128];
  uint32_t id = 99;
  size_t i;

  CHECK_STATUS(pridc_use_settings(look_up, &lookups), PRIDC_OK);
  CHECK_STATUS(use_host_trace(), PRIDC_OK);
  for (i = 0; i < ARRAY_SIZE(cases); ++i) {
    (void)snprintf(name, sizeof name, "%s calls the library", cases[i].at);
    check_case(name);
    if (cases[i].destroying) CHECK_STATUS(make_the_converter(), PRIDC_OK);
    reenter_at = cases[i].at;
    reenter_call = cases[i].call;
    reentered = 99;
    if (cases[i].destroying) {
      /* The destructor's trace failed: the converter is gone all the same. */
      CHECK_STATUS(pridc_converter_destroy(), PRIDC_E_SERVICE);
    } else {
      CHECK_STATUS(pridc_fdn_to_devid(TEXT("NE=5"), &id), PRIDC_E_SERVICE);
      CHECK_EQ(id, 0);
    }
    CHECK_STATUS(reentered, PRIDC_E_REENTRY);
    reenter_at = NULL;
    CHECK_STATUS(pridc_fdn_to_devid(TEXT("NE=6"), &id), PRIDC_OK);
    CHECK_EQ(id, 6);
    CHECK_STATUS(pridc_converter_destroy(), PRIDC_OK);
  }

  /* A call made inside a callback has notes of its own: a failure the outer
     call had noted before stays its failure. */
  check_case("a call inside a callback after a failed leave");
  CHECK_STATUS(make_the_converter(), PRIDC_OK);
  fail_leave_of = "~";
  reenter_at = "leave ProductResourceIDConvert, destroy()";
  reenter_call = set_the_trace_level;
  CHECK_STATUS(pridc_converter_destroy(), PRIDC_E_SERVICE);
  CHECK_STATUS(reentered, PRIDC_OK);
  fail_leave_of = NULL;
  reenter_at = NULL;
  clear_log();
}

static const struct check_group groups[] = {
    {"host_settings", host_settings},
    {"host_trace", host_trace},
    {"failing_services", failing_services},
    {"service_codes", service_codes},
    {"null_members", null_members},
    {"handle", handle},
    {"threads", threads},
    {"reentry", reentry},
};

int main(int argc, char** argv) { return check_main(argc, argv, groups, ARRAY_SIZE(groups)); }
