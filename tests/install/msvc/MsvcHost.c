/* A host as an MSVC-built server is one: compiled for the MSVC target
   (i686-pc-windows-msvc) with stdcall as its default calling convention
   (/Gz), linked against ProductResourceIDConvertC.lib with no C run-time at
   all, and run with only the Windows package's DLLs. It shares nothing with
   MinGW but the DLL it calls. The header is all it includes of the project,
   and <stddef.h> and <stdint.h> all the header may include: the compiler's
   own, for there is no other here.

   It works in the current folder, where its runner has put
   msvc-settings.xml (DN separator ';') and msvc-malformed.xml. It prints
   one line a check that fails and a summary, and exits with the number of
   failed checks. */

#include "ProductResourceIDConvertC.h"

/* The few kernel32 functions it needs, declared here: there are no Windows
   headers for this target. */
#define STD_OUTPUT_HANDLE ((unsigned long)-11)
__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long handle);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* buffer, unsigned long size,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) void __stdcall ExitProcess(unsigned int status);

static unsigned failed_checks;
static unsigned checks;

static size_t length_of(const char* text) {
  size_t n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

static int same_bytes(const char* a, const char* b, size_t n) {
  size_t i;
  for (i = 0; i < n; ++i) {
    if (a[i] != b[i]) return 0;
  }
  return 1;
}

static int same_text(const char* a, const char* b) {
  return length_of(a) == length_of(b) && same_bytes(a, b, length_of(a));
}

static int contains(const char* text, size_t length, const char* part) {
  const size_t n = length_of(part);
  size_t i;
  for (i = 0; i + n <= length; ++i) {
    if (same_bytes(text + i, part, n)) return 1;
  }
  return 0;
}

static void print(const char* text) {
  unsigned long written;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, (unsigned long)length_of(text), &written, 0);
}

static void print_number(unsigned value) {
  char digits[12];
  int i = (int)sizeof digits - 1;
  digits[i] = '\0';
  do {
    digits[--i] = (char)('0' + value % 10);
    value /= 10;
  } while (value != 0);
  print(digits + i);
}

static void check(int holds, const char* what) {
  ++checks;
  if (holds) return;
  ++failed_checks;
  print("msvc host: failed: ");
  print(what);
  print("\r\n");
}

/* The sink, __cdecl as the header declares it, in a program whose default
   is __stdcall: were the two confused, the stack would be off after the
   first record. */
struct records {
  unsigned count;
  unsigned tagged;
};

static void PRIDC_CALL count_records(void* context, const char* record, size_t length) {
  struct records* const records = (struct records*)context;
  ++records->count;
  if (contains(record, length, "x-msvc") && record[length - 1] != '\n') ++records->tagged;
}

/* What the two compilers must agree on across the DLL's boundary, where x86
   and x64 differ: size_t and pointers are 32 bits on x86 and 64 on x64, long
   is 32 bits on both (LLP64), in MSVC's ABI as in MinGW's. The sink's context
   is a static of this program, which on x64 lies above 4 GiB (the linker's
   default image base is 0x140000000): passed through the library, it keeps
   every bit. */
typedef char long_has_32_bits[sizeof(long) == 4 ? 1 : -1];
typedef char size_t_is_a_pointer_wide[sizeof(size_t) == sizeof(void*) ? 1 : -1];
static struct records records;

void __stdcall host_main(void) {
  static const uint32_t ids[] = {1, 42, 0xFFFFFFFFu};
  static const char dns[] = "NE=1\nbad\nNE=3;SH=1";
  char text[64];
  char message[256];
  /* Every bit of a size_t the library writes: on x64 a library that wrote
     32 bits of it would leave the upper ones set. */
  size_t length = (size_t)-1;
  /* A long the library writes, and the one after it, which it must leave. */
  long result[2] = {99, 0x5A5A5A5AL};
  pridc_converter* converter = 0;
  uint32_t id = 99;
  uint32_t batch[3];
  int statuses[3];
  size_t first_failed = (size_t)-1;

  check(length_of(pridc_version()) > 0, "pridc_version");

  /* Settings before the first conversion: a refused file, with its reason,
     then the real one. */
  check(pridc_load_settings("msvc-malformed.xml", message, sizeof message) == PRIDC_E_SETTINGS,
        "a malformed settings file is refused");
  check(contains(message, length_of(message), "msvc-malformed.xml"),
        "the message names the settings file");
  check(pridc_load_settings("msvc-settings.xml", message, sizeof message) == PRIDC_OK,
        "the settings file loads");

#if defined(_WIN64)
  check((uintptr_t)&records > 0xFFFFFFFFu, "the sink's context lies above 4 GiB");
#endif
  check(pridc_trace_to_sink(count_records, &records) == PRIDC_OK, "pridc_trace_to_sink");
  check(pridc_trace_level(5) == PRIDC_OK, "pridc_trace_level");

  /* Both directions, and the parameter the settings gave. */
  check(pridc_devid_to_fdn(42, text, sizeof text, &length) == PRIDC_OK && length == 5 &&
            same_text(text, "NE=42"),
        "device ID 42 gives NE=42");
  check(pridc_devid_to_resdn(0xFFFFFFFFu, text, sizeof text, NULL) == PRIDC_OK &&
            same_text(text, "NE=-1"),
        "device ID 4294967295 gives NE=-1");
  check(pridc_fdn_to_devid("NE=7;SH=1", 9, &id) == PRIDC_OK && id == 7, "NE=7;SH=1 gives 7");
  check(pridc_resdn_to_fdn("NE=7;SH=1", 9, text, sizeof text, &length) == PRIDC_OK &&
            same_text(text, "NE=7;SH=1"),
        "a resource DN is its FDN");
  check(pridc_dn_separator(text, sizeof text, NULL) == PRIDC_OK && same_text(text, ";"),
        "the separator comes from the settings file");

  /* A failure: device ID 0, and records in the sink. */
  check(pridc_resdn_to_devid("x-msvc", 6, &id) == PRIDC_E_CONVERSION && id == 0,
        "a DN without '=' fails with device ID 0");
  check(records.tagged >= 1 && records.tagged == records.count, "the sink gets the records");

  /* A buffer too small: the length needed and the empty string. */
  text[0] = 'x';
  check(
      pridc_devid_to_fdn(42, text, 5, &length) == PRIDC_E_BUFFER && length == 5 && text[0] == '\0',
      "a buffer one byte short");

  /* Batches. */
  check(pridc_devids_to_fdns(ids, 3, ',', text, sizeof text, &length) == PRIDC_OK &&
            same_text(text, "OS=1,NE=42,NE=-1"),
        "pridc_devids_to_fdns");
  check(pridc_fdns_to_devids(dns, sizeof dns - 1, '\n', batch, statuses, 3, &first_failed) ==
                PRIDC_E_CONVERSION &&
            batch[0] == 1 && batch[1] == 0 && batch[2] == 3 && statuses[0] == PRIDC_OK &&
            statuses[1] == PRIDC_E_CONVERSION && statuses[2] == PRIDC_OK && first_failed == 1,
        "pridc_fdns_to_devids");

  /* A long across the boundary: the library writes four bytes. */
  check(pridc_converter_instance(&converter) == PRIDC_OK &&
            pridc_converter_initialize(converter, 0, &result[0]) == PRIDC_OK && result[0] == 0 &&
            result[1] == 0x5A5A5A5AL,
        "pridc_converter_initialize writes a long of 32 bits");
  check(pridc_trace_to_sink(NULL, NULL) == PRIDC_OK, "the sink is taken back");
  check(pridc_strerror(PRIDC_E_BUFFER) != pridc_strerror(1000), "pridc_strerror");

  print("msvc host: ");
  print_number(checks);
  print(" checks, ");
  print_number(failed_checks);
  print(" failed\r\n");
  ExitProcess(failed_checks);
}
