/* The default services through the C surface, called from C: settings files
   loaded and refused, and the trace's level, file, standard error and sink,
   the sink also from several threads at once, and settings loaded on
   several threads at once. Each group runs in a process
   of its own (see CMakeLists.txt), in a folder of its own: the files they
   write have relative names. */

#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "Check.h"
#include "ProductResourceIDConvertC.h"
#include "port/TestThreads.h"

#define ARRAY_SIZE(array) (sizeof(array) / sizeof((array)[0]))
#define TEXT(literal) literal, sizeof(literal) - 1

static int write_file(const char* path, const char* text) {
  FILE* const file = fopen(path, "wb");
  size_t written;
  if (file == NULL) return 0;
  written = fwrite(text, 1, strlen(text), file);
  return fclose(file) == 0 && written == strlen(text);
}

/* The whole file in `buffer`, NUL-terminated; its length, or -1. */
static long read_file(const char* path, char* buffer, size_t size) {
  FILE* const file = fopen(path, "rb");
  size_t length;
  if (file == NULL) return -1;
  length = fread(buffer, 1, size - 1, file);
  buffer[length] = '\0';
  if (fclose(file) != 0) return -1;
  return (long)length;
}

static int contains(const char* text, const char* part) { return strstr(text, part) != NULL; }

/* --- settings ------------------------------------------------------------------ */

static const char kMalformed[] = "c_settings_malformed.xml";

static void settings(void) {
  char message[512];
  char cut[10];
  char value[16];
  size_t needed;

  CHECK(write_file(kMalformed, "<vorn>\n<eam><dn_separator>;</eam>\n</vorn>\n"));
  CHECK(write_file("c_settings.xml",
                   "<vorn><eam><dn_separator>;</dn_separator>"
                   "<dn_localne>OS=9</dn_localne></eam></vorn>\n"));
  CHECK(write_file("c_settings_late.xml",
                   "<vorn><eam><dn_separator>|</dn_separator></eam></vorn>\n"));
  (void)remove("c_settings_missing.xml"); /* need not exist */

  check_case("no path");
  strcpy(message, "stale");
  CHECK_STATUS(pridc_load_settings(NULL, message, sizeof message), PRIDC_E_ARGUMENT);
  CHECK_TEXT(message, "");

  check_case("a file that does not exist");
  CHECK_STATUS(pridc_load_settings("c_settings_missing.xml", message, sizeof message),
               PRIDC_E_SETTINGS);
  CHECK(contains(message, "c_settings_missing.xml"));

  /* The message names the file and where in it the XML goes wrong. */
  check_case("malformed XML");
  CHECK_STATUS(pridc_load_settings(kMalformed, message, sizeof message), PRIDC_E_SETTINGS);
  CHECK(contains(message, kMalformed));
  CHECK(contains(message, "line 2"));
  /* Cut to fit, with its NUL; or not asked for at all. */
  CHECK_STATUS(pridc_load_settings(kMalformed, cut, sizeof cut), PRIDC_E_SETTINGS);
  CHECK_BYTES(cut, strlen(cut), message, sizeof cut - 1);
  CHECK_STATUS(pridc_load_settings(kMalformed, cut, 1), PRIDC_E_SETTINGS);
  CHECK_TEXT(cut, "");
  CHECK_STATUS(pridc_load_settings(kMalformed, NULL, 0), PRIDC_E_SETTINGS);
  /* The whole reason's length, for a second call with room for it. */
  check_case("the length of a reason cut");
  needed = 999;
  CHECK_STATUS(pridc_load_settings_ex(kMalformed, cut, sizeof cut, &needed), PRIDC_E_SETTINGS);
  CHECK_EQ(needed, strlen(message));
  CHECK_BYTES(cut, strlen(cut), message, sizeof cut - 1);
  needed = 999;
  CHECK_STATUS(pridc_load_settings_ex(kMalformed, NULL, 0, &needed), PRIDC_E_SETTINGS);
  CHECK_EQ(needed, strlen(message));
  needed = 999;
  CHECK_STATUS(pridc_load_settings_ex(NULL, NULL, 0, &needed), PRIDC_E_ARGUMENT);
  CHECK_EQ(needed, 0);

  check_case("a good file");
  strcpy(message, "stale");
  needed = 999;
  CHECK_STATUS(pridc_load_settings_ex("c_settings.xml", message, sizeof message, &needed),
               PRIDC_OK);
  CHECK_TEXT(message, "");
  CHECK_EQ(needed, 0);
  CHECK_STATUS(pridc_load_settings("c_settings.xml", message, sizeof message), PRIDC_OK);
  /* A refused file keeps what was loaded before. */
  CHECK_STATUS(pridc_load_settings(kMalformed, NULL, 0), PRIDC_E_SETTINGS);

  /* The first use of the converter reads the parameters... */
  check_case("parameters from the file");
  CHECK_STATUS(pridc_dn_separator(value, sizeof value, NULL), PRIDC_OK);
  CHECK_TEXT(value, ";");
  CHECK_STATUS(pridc_local_nm(value, sizeof value, NULL), PRIDC_OK);
  CHECK_TEXT(value, "OS=9");

  /* ... once: settings loaded after it are loaded, but not read. */
  check_case("settings after the first conversion");
  CHECK_STATUS(pridc_load_settings("c_settings_late.xml", NULL, 0), PRIDC_OK);
  CHECK_STATUS(pridc_dn_separator(value, sizeof value, NULL), PRIDC_OK);
  CHECK_TEXT(value, ";");
}

/* --- trace ---------------------------------------------------------------------- */

#define MAX_THREADS 4
#define FAILURES_A_THREAD 25

/* What the sink saw. The sink is never called concurrently, so it needs no
   lock; `inside` catches a call that overlaps another. */
struct capture {
  long records;
  long well_formed;   /* no line end, level 5, module 1, the thread's id */
  long on_its_thread; /* tagged with a thread's DN and from that thread */
  long tagged[MAX_THREADS];
  long overlapping;
  long with_tag; /* holding `tag` */
  const char* tag;
  long thread_ids[MAX_THREADS];
  int inside;
  char last[512];
};

static void PRIDC_CALL capture_record(void* context, const char* record, size_t length) {
  struct capture* const capture = (struct capture*)context;
  char id_field[32];
  char text[512];
  const size_t kept = length < sizeof text - 1 ? length : sizeof text - 1;
  int thread;
  if (capture->inside) ++capture->overlapping;
  capture->inside = 1;

  memcpy(text, record, kept);
  text[kept] = '\0';
  (void)snprintf(id_field, sizeof id_field, " T%ld ", test_thread_id());
  ++capture->records;
  if (length > 0 && record[length - 1] != '\n' && kept == length && strlen(text) == length &&
      contains(text, " L5 M1 ") && contains(text, id_field)) {
    ++capture->well_formed;
  }
  if (capture->tag != NULL && contains(text, capture->tag)) ++capture->with_tag;
  for (thread = 0; thread < MAX_THREADS; ++thread) {
    char tag[32];
    (void)snprintf(tag, sizeof tag, "thread-%d", thread);
    if (!contains(text, tag)) continue;
    ++capture->tagged[thread];
    capture->on_its_thread += capture->thread_ids[thread] == test_thread_id();
  }
  memcpy(capture->last, text, kept + 1);
  capture->inside = 0;
}

/* A DN that fails (it has no '='), and so is traced at level 5. */
static void fail_conversion(const char* dn) {
  uint32_t id;
  CHECK_STATUS(pridc_fdn_to_devid(dn, strlen(dn), &id), PRIDC_E_CONVERSION);
}

struct worker {
  int index;
  struct capture* capture;
};

static void convert_failing_dns(void* arg) {
  struct worker* const worker = (struct worker*)arg;
  char dn[32];
  uint32_t id;
  int i;
  worker->capture->thread_ids[worker->index] = test_thread_id();
  (void)snprintf(dn, sizeof dn, "thread-%d", worker->index);
  for (i = 0; i < FAILURES_A_THREAD; ++i) pridc_fdn_to_devid(dn, strlen(dn), &id);
}

static void trace(void) {
  static const struct {
    int level;
    int status;
  } levels[] = {{0, PRIDC_OK},          {1, PRIDC_OK},         {5, PRIDC_OK},
                {-1, PRIDC_E_ARGUMENT}, {6, PRIDC_E_ARGUMENT}, {INT_MIN, PRIDC_E_ARGUMENT}};
  static struct capture capture;
  struct worker workers[MAX_THREADS];
  void* args[MAX_THREADS];
  char message[512];
  char cut[10];
  size_t needed;
  char file[4096];
  long records_a_failure;
  long before;
  size_t i;
  int thread;

  for (i = 0; i < ARRAY_SIZE(levels); ++i) {
    check_case("trace level");
    CHECK_STATUS(pridc_trace_level(levels[i].level), levels[i].status);
  }

  /* Records reach the sink whole, from the thread that traced. */
  check_case("sink");
  CHECK_STATUS(pridc_trace_to_sink(capture_record, &capture), PRIDC_OK);
  CHECK_STATUS(pridc_trace_level(5), PRIDC_OK);
  capture.tag = "x-sink";
  fail_conversion("x-sink");
  records_a_failure = capture.with_tag;
  CHECK(records_a_failure >= 1);
  CHECK_EQ(capture.well_formed, capture.records);

  check_case("trace off");
  CHECK_STATUS(pridc_trace_level(0), PRIDC_OK);
  before = capture.records;
  fail_conversion("x-off");
  CHECK_EQ(capture.records, before);
  CHECK_STATUS(pridc_trace_level(5), PRIDC_OK);

  check_case("sink from several threads");
  memset(&capture, 0, sizeof capture);
  for (thread = 0; thread < MAX_THREADS; ++thread) {
    workers[thread].index = thread;
    workers[thread].capture = &capture;
    args[thread] = &workers[thread];
  }
  CHECK_EQ(test_threads_run(convert_failing_dns, args, MAX_THREADS), 0);
  for (thread = 0; thread < MAX_THREADS; ++thread) {
    CHECK_EQ(capture.tagged[thread], FAILURES_A_THREAD * records_a_failure);
  }
  CHECK_EQ(capture.on_its_thread, (long long)MAX_THREADS * FAILURES_A_THREAD * records_a_failure);
  CHECK_EQ(capture.well_formed, capture.records);
  CHECK_EQ(capture.overlapping, 0);

  /* A trace file that cannot be opened keeps the destination: the sink. */
  check_case("a trace file that cannot be opened");
  CHECK_STATUS(pridc_trace_to_file("c_no_such_folder/trace.log", message, sizeof message),
               PRIDC_E_SETTINGS);
  CHECK(contains(message, "c_no_such_folder"));
  needed = 999;
  CHECK_STATUS(pridc_trace_to_file_ex("c_no_such_folder/trace.log", cut, sizeof cut, &needed),
               PRIDC_E_SETTINGS);
  CHECK_EQ(needed, strlen(message));
  CHECK_BYTES(cut, strlen(cut), message, sizeof cut - 1);
  needed = 999; /* no room at all: the length alone */
  CHECK_STATUS(pridc_trace_to_file_ex("c_no_such_folder/trace.log", NULL, 0, &needed),
               PRIDC_E_SETTINGS);
  CHECK_EQ(needed, strlen(message));
  capture.tag = "x-kept";
  fail_conversion("x-kept");
  CHECK_EQ(capture.with_tag, records_a_failure);
  check_case("no path");
  CHECK_STATUS(pridc_trace_to_file(NULL, message, sizeof message), PRIDC_E_ARGUMENT);

  /* A trace file gets the records as lines; the sink no longer does. */
  check_case("a trace file");
  (void)remove("c_trace.log"); /* need not exist */
  strcpy(message, "stale");
  CHECK_STATUS(pridc_trace_to_file("c_trace.log", message, sizeof message), PRIDC_OK);
  CHECK_TEXT(message, "");
  before = capture.records;
  fail_conversion("x-file");
  CHECK_STATUS(pridc_trace_to_stderr(), PRIDC_OK);
  CHECK_EQ(capture.records, before);
  if (CHECK(read_file("c_trace.log", file, sizeof file) > 0)) {
    CHECK(contains(file, " L5 M1 "));
    CHECK(contains(file, "x-file"));
    CHECK_EQ(file[strlen(file) - 1], '\n');
  }

  /* A sink of NULL is standard error again. */
  check_case("no sink");
  CHECK_STATUS(pridc_trace_to_sink(capture_record, &capture), PRIDC_OK);
  CHECK_STATUS(pridc_trace_to_sink(NULL, &capture), PRIDC_OK);
  before = capture.records;
  fail_conversion("x-stderr");
  CHECK_EQ(capture.records, before);
  CHECK_STATUS(pridc_trace_level(0), PRIDC_OK);
}

/* --- settings loaded on several threads at once -------------------------------------- */

#define LOADS_A_THREAD 200

struct loader {
  int index;
  long refused; /* loads of a good file that failed, or of the bad one that did not */
};

/* Threads of even index load the two good files in turn, those of odd index
   also the malformed one, each time checking the status. */
static void load_settings_repeatedly(void* arg) {
  static const char* const files[] = {"c_concurrent_a.xml", "c_concurrent_b.xml",
                                      "c_concurrent_bad.xml"};
  struct loader* const loader = (struct loader*)arg;
  const int kinds = loader->index % 2 == 0 ? 2 : 3;
  int i;
  for (i = 0; i < LOADS_A_THREAD; ++i) {
    const int kind = (i + loader->index) % kinds;
    char message[256];
    const int status = pridc_load_settings(files[kind], message, sizeof message);
    const int expected = kind == 2 ? PRIDC_E_SETTINGS : PRIDC_OK;
    if (status != expected || (kind == 2) != (message[0] != '\0')) ++loader->refused;
  }
}

static void concurrent_settings(void) {
  struct loader loaders[8];
  void* args[8];
  char separator[16];
  int i;
  CHECK(write_file("c_concurrent_a.xml",
                   "<vorn><eam><dn_separator>;</dn_separator>"
                   "<dn_localne>OS=2</dn_localne></eam></vorn>\n"));
  CHECK(write_file("c_concurrent_b.xml",
                   "<vorn><eam><dn_separator>::</dn_separator>"
                   "<dn_localne>OS=3</dn_localne></eam></vorn>\n"));
  CHECK(write_file("c_concurrent_bad.xml", "<vorn><eam><dn_separator>|</eam>\n"));

  check_case("loads on several threads at once");
  for (i = 0; i < 8; ++i) {
    loaders[i].index = i;
    loaders[i].refused = 0;
    args[i] = &loaders[i];
  }
  CHECK_EQ(test_threads_run(load_settings_repeatedly, args, 8), 0);
  for (i = 0; i < 8; ++i) CHECK_EQ(loaders[i].refused, 0);

  /* The converter sees one of the good files whole, never a mix of two. */
  check_case("one whole file stays");
  if (CHECK_STATUS(pridc_dn_separator(separator, sizeof separator, NULL), PRIDC_OK)) {
    char local_nm[16];
    CHECK_STATUS(pridc_local_nm(local_nm, sizeof local_nm, NULL), PRIDC_OK);
    CHECK((strcmp(separator, ";") == 0 && strcmp(local_nm, "OS=2") == 0) ||
          (strcmp(separator, "::") == 0 && strcmp(local_nm, "OS=3") == 0));
  }
}

/* --- configuration ---------------------------------------------------------------- */

/* The functions since 1.3: paths with their length, settings from text,
   forgetting them, and the trace's threshold, modules and lost records. */
static void configuration(void) {
  static const int converter_module[] = {1};
  static const int other_modules[] = {-1, 0, 2, 70};
  static struct capture capture;
  static const char kNotClosed[] =
      "settings 'mine', line 1, column 7: the text ends inside element 'vorn', opened at line 1, "
      "column 2";
  char message[512];
  char cut[8];
  char separator[16];
  size_t needed = 99;
  int level = 99;
  uint64_t lost = 99;
  int last_error = 99;

  check_case("arguments");
  CHECK_STATUS(pridc_load_settings_path(NULL, 0, message, sizeof message, &needed),
               PRIDC_E_ARGUMENT);
  CHECK_EQ(needed, 0);
  CHECK_STATUS(pridc_trace_to_file_path(NULL, 0, message, sizeof message, NULL), PRIDC_E_ARGUMENT);
  CHECK_STATUS(pridc_load_settings_text(NULL, 1, TEXT("mine"), message, sizeof message, NULL),
               PRIDC_E_ARGUMENT);
  CHECK_STATUS(pridc_load_settings_text(TEXT("<vorn/>"), NULL, 1, message, sizeof message, NULL),
               PRIDC_E_ARGUMENT);
  CHECK_STATUS(pridc_trace_threshold(NULL), PRIDC_E_ARGUMENT);
  CHECK_STATUS(pridc_trace_modules(NULL, 1), PRIDC_E_ARGUMENT);
  CHECK_STATUS(pridc_trace_lost_records(NULL, &last_error), PRIDC_E_ARGUMENT);
  CHECK_STATUS(pridc_trace_lost_records(&lost, NULL), PRIDC_E_ARGUMENT);

  /* Refused with the reason, never cut short at the NUL: the name before it
     is a file that loads. */
  check_case("a path that holds a NUL");
  CHECK(write_file("c_configuration.xml",
                   "<vorn><eam><dn_separator>;</dn_separator></eam></vorn>\n"));
  CHECK_STATUS(
      pridc_load_settings_path(TEXT("c_configuration.xml\0.x"), message, sizeof message, &needed),
      PRIDC_E_SETTINGS);
  CHECK_TEXT(
      message,
      "cannot read settings file 'c_configuration.xml\\x00.x': the name contains a NUL byte");
  CHECK_EQ(needed, strlen(message));
  CHECK_STATUS(
      pridc_trace_to_file_path(TEXT("c_configuration.log\0.x"), message, sizeof message, NULL),
      PRIDC_E_SETTINGS);
  CHECK_TEXT(message,
             "cannot open trace file 'c_configuration.log\\x00.x': the name contains a NUL byte");

  check_case("settings from text");
  CHECK_STATUS(pridc_load_settings_text(TEXT("<vorn>"), TEXT("mine"), cut, sizeof cut, &needed),
               PRIDC_E_SETTINGS);
  CHECK_TEXT(cut, "setting");
  CHECK_EQ(needed, strlen(kNotClosed));
  CHECK_STATUS(
      pridc_load_settings_text(TEXT("<vorn>"), TEXT("mine"), message, sizeof message, &needed),
      PRIDC_E_SETTINGS);
  CHECK_TEXT(message, kNotClosed);
  CHECK_STATUS(
      pridc_load_settings_text(TEXT("<vorn><eam><dn_separator>/</dn_separator></eam></vorn>"),
                               TEXT("mine"), message, sizeof message, &needed),
      PRIDC_OK);
  CHECK_TEXT(message, "");
  CHECK_EQ(needed, 0);
  /* Forgotten: the converter keeps its defaults; made again, it reads the
     file that loads now, by its path with its length. */
  CHECK_STATUS(pridc_unload_settings(), PRIDC_OK);
  CHECK_STATUS(pridc_dn_separator(separator, sizeof separator, NULL), PRIDC_OK);
  CHECK_TEXT(separator, ",");
  CHECK_STATUS(pridc_load_settings_path(TEXT("c_configuration.xml"), message, sizeof message, NULL),
               PRIDC_OK);
  CHECK_STATUS(pridc_converter_destroy(), PRIDC_OK);
  CHECK_STATUS(pridc_dn_separator(separator, sizeof separator, NULL), PRIDC_OK);
  CHECK_TEXT(separator, ";");

  check_case("threshold and modules");
  CHECK_STATUS(pridc_trace_threshold(&level), PRIDC_OK);
  CHECK_EQ(level, 0);
  CHECK_STATUS(pridc_trace_to_sink(capture_record, &capture), PRIDC_OK);
  CHECK_STATUS(pridc_trace_level(5), PRIDC_OK);
  CHECK_STATUS(pridc_trace_threshold(&level), PRIDC_OK);
  CHECK_EQ(level, 5);
  CHECK_STATUS(pridc_trace_modules(other_modules, ARRAY_SIZE(other_modules)), PRIDC_OK);
  fail_conversion("NE");
  CHECK_EQ(capture.records, 0);
  CHECK_STATUS(pridc_trace_modules(converter_module, 1), PRIDC_OK);
  fail_conversion("NE");
  CHECK_EQ(capture.records, 2);
  CHECK_STATUS(pridc_trace_modules(NULL, 0), PRIDC_OK);
  fail_conversion("NE");
  CHECK_EQ(capture.records, 2);
  CHECK_STATUS(pridc_trace_all_modules(), PRIDC_OK);
  fail_conversion("NE");
  CHECK_EQ(capture.records, 4);

  /* A device that refuses every write; Windows has none. */
#if !defined(_WIN32)
  check_case("lost records");
  CHECK_STATUS(pridc_trace_lost_records(&lost, &last_error), PRIDC_OK);
  CHECK_EQ(lost, 0);
  CHECK_EQ(last_error, 0);
  CHECK_STATUS(pridc_trace_to_file("/dev/full", message, sizeof message), PRIDC_OK);
  fail_conversion("NE");
  CHECK_STATUS(pridc_trace_lost_records(&lost, &last_error), PRIDC_OK);
  CHECK_EQ(lost, 2);
  CHECK_EQ(last_error, ENOSPC);
#endif
  CHECK_STATUS(pridc_trace_to_stderr(), PRIDC_OK);
}

static const struct check_group groups[] = {
    {"settings", settings},
    {"trace", trace},
    {"concurrent_settings", concurrent_settings},
    {"configuration", configuration},
};

int main(int argc, char** argv) { return check_main(argc, argv, groups, ARRAY_SIZE(groups)); }
