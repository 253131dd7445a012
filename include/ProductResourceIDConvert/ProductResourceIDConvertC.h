#ifndef PRODUCT_RESOURCE_ID_CONVERT_C_H_
#define PRODUCT_RESOURCE_ID_CONVERT_C_H_

/*
 * The C surface of ProductResourceIDConvert, for hosts that cannot use the
 * C++ class: programs built with another compiler or another C++ run-time
 * (MSVC on Windows), and other languages through their foreign-function
 * interfaces (Python's ctypes, Java, .NET, Go).
 *
 *   char fdn[PRIDC_DEVID_DN_MAX + 1];
 *   uint32_t id = 0;
 *   pridc_devid_to_fdn(42, fdn, sizeof fdn, NULL);   fdn is "NE=42"
 *   pridc_fdn_to_devid("NE=42,SH=1", 10, &id);       id is 42
 *
 * libProductResourceIDConvertC works on the process's one converter, which
 * the first conversion creates; the functions without a handle need nothing
 * opened or closed. It brings the default trace and settings services with
 * it: a host of this surface configures them through the
 * pridc_load_settings and pridc_trace_ calls below, or hands over services
 * of its own as callbacks (pridc_use_settings, pridc_use_trace) before the
 * converter is first made. The pridc_converter_ functions give the class's
 * own operations on a handle, for a C++ layer over this surface.
 *
 * Conventions, the same for every function:
 * - Every function but pridc_version, pridc_version_number and
 *   pridc_strerror returns a status,
 *   PRIDC_OK or one of the negative PRIDC_E_ codes. Nothing else crosses
 *   the surface: no exception, no C++ type, no memory that the caller must
 *   free.
 * - Text in is a pointer and a length, so a DN may hold any byte, NUL
 *   included. A NULL pointer with length 0 is the empty text; a NULL
 *   pointer with any other length is PRIDC_E_ARGUMENT. A length of
 *   PRIDC_NUL_TERMINATED (since 1.2) takes the text up to its first NUL
 *   instead, as strlen would count it.
 * - Text out goes into a buffer the caller owns, as snprintf writes it: on
 *   PRIDC_OK the buffer holds the text and a NUL, and *length (when length
 *   is not NULL) its length without the NUL. When the text and its NUL do
 *   not fit in `size` bytes the status is PRIDC_E_BUFFER, *length is the
 *   length the text needs (without the NUL), and the buffer holds the empty
 *   string when size > 0. `buffer` may be NULL when size is 0, to ask for
 *   the length.
 * - A value that does not convert gives PRIDC_E_CONVERSION with the empty
 *   string (length 0) or a device ID of 0, as the C++ class leaves them, and
 *   the converter's trace records say why. The other failures leave the
 *   outputs the same way (but for PRIDC_E_BUFFER, above, and a batch refused
 *   with PRIDC_E_ARGUMENT or PRIDC_E_OVERFLOW, which reads and writes
 *   nothing).
 * - No length or count is ever computed so that it wraps: a result whose
 *   size size_t cannot hold is PRIDC_E_OVERFLOW. Where size_t has 32 bits
 *   that is a real limit; the batch forms say which counts they take.
 * - Device IDs are unsigned 32-bit numbers. A DN gives the number after the
 *   first '=' of its first non-empty component, which may be written signed
 *   ("NE=-1" gives 4294967295); a device ID's DN writes the number as a
 *   signed 32-bit decimal (4294967295 gives "NE=-1").
 *
 * Threads: the conversions, the batch forms and the parameter reads may be
 * called from any number of threads at once. The converter reads its two
 * parameters (the DN separator and the DN of the local NM) from the settings
 * once, when it is first used: pridc_load_settings must come before the first
 * conversion or parameter read to count. The pridc_trace_ calls may be made
 * at any time, from any thread. pridc_load_settings may run on several
 * threads at once, and beside lookups of the settings: each call reads and
 * checks its file on its own and then puts the whole document in place of
 * the one before, so a lookup sees one file or the other, never a mix, and
 * of calls that overlap the last to finish is the one that stays. A process
 * that also uses the C++ class must not destroy() the converter while it
 * uses this surface.
 *
 * Versions: what came after 1.1 says since which release it exists
 * ("since 1.2"); everything else is there since 1.1. A host that needs a
 * later function checks PRIDC_VERSION_NUMBER when it is compiled and
 * pridc_version_number() when it runs.
 *
 * The header is C99 and needs nothing of a C library but <stddef.h> and
 * <stdint.h>, which a freestanding compiler has too.
 */

#include <stddef.h>
#include <stdint.h>

/* The calling convention of every function and of the trace sink: __cdecl on
   Windows, whatever default a host's compiler is set to. */
#if defined(_WIN32)
#define PRIDC_CALL __cdecl
#else
#define PRIDC_CALL
#endif

#if defined(_WIN32)
#if defined(PRIDC_C_BUILDING_LIBRARY)
#define PRIDC_C_API __declspec(dllexport)
#else
#define PRIDC_C_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define PRIDC_C_API __attribute__((visibility("default")))
#else
#define PRIDC_C_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* --- Versions --------------------------------------------------------------- */

/* The release this header belongs to (since 1.2). PRIDC_VERSION_NUMBER is
   MAJOR * 10000 + MINOR * 100 + PATCH (10203 for a 1.2.3), to compare with
   pridc_version_number() of the library that a host runs with. */
#define PRIDC_VERSION_MAJOR 1
#define PRIDC_VERSION_MINOR 3
#define PRIDC_VERSION_PATCH 0
#define PRIDC_VERSION_NUMBER \
  (PRIDC_VERSION_MAJOR * 10000 + PRIDC_VERSION_MINOR * 100 + PRIDC_VERSION_PATCH)

/* --- Status codes ---------------------------------------------------------- */

#define PRIDC_OK 0
/* The converter refused the value (it returned -1). */
#define PRIDC_E_CONVERSION (-1)
/* The result and its NUL do not fit in the buffer. */
#define PRIDC_E_BUFFER (-2)
/* A NULL where text or a result is needed, a batch count that disagrees with
   its text, or a trace level out of range. */
#define PRIDC_E_ARGUMENT (-3)
/* Memory ran out. */
#define PRIDC_E_MEMORY (-4)
/* A settings or trace file cannot be used; the message says why. */
#define PRIDC_E_SETTINGS (-5)
/* Anything else that went wrong inside the library. */
#define PRIDC_E_INTERNAL (-6)
/* Since 1.2. A settings lookup callback's answer: the key is absent. */
#define PRIDC_E_NOT_FOUND (-7)
/* Since 1.2. Too late or twice: a service handed over after the converter
   was first made, or a second time. Nothing changed. */
#define PRIDC_E_STATE (-8)
/* Since 1.2. A service of the host's failed (its callback said so, e.g. it
   threw); the call did not complete. */
#define PRIDC_E_SERVICE (-9)
/* Since 1.2. A length or count too large for size_t to hold, which would
   wrap. */
#define PRIDC_E_OVERFLOW (-10)
/* Since 1.3. Called from inside a callback of the host's services (a
   settings lookup, a trace callback) while the library makes or destroys
   the converter, by a call that would make or destroy it in turn: the
   library holds the lock that guards it, and the call would wait for itself
   for ever. The call did nothing; the callback should fail, and the call
   that caused it then fails with PRIDC_E_SERVICE. */
#define PRIDC_E_REENTRY (-11)

/* The longest DN that a device ID gives ("NE=-2147483648"), without its NUL:
   a buffer of PRIDC_DEVID_DN_MAX + 1 bytes always holds one. */
#define PRIDC_DEVID_DN_MAX 14

/* A text length that means "up to the first NUL" (since 1.2): every function
   that takes text in takes it, the batch forms too, so that a host with a
   C string need not count it. With it the text may not be NULL
   (PRIDC_E_ARGUMENT). No text can be that long: it would fill the whole
   address space. */
#define PRIDC_NUL_TERMINATED SIZE_MAX

/* --- The library ----------------------------------------------------------- */

/* The project version, "MAJOR.MINOR.PATCH". Never NULL; static storage. */
PRIDC_C_API const char* PRIDC_CALL pridc_version(void);

/* The library's version as a number, PRIDC_VERSION_NUMBER of the header it
   was built with. Since 1.2. */
PRIDC_C_API unsigned PRIDC_CALL pridc_version_number(void);

/* A short English description of `status`. Never NULL, also for codes that
   are no status; static storage. */
PRIDC_C_API const char* PRIDC_CALL pridc_strerror(int status);

/* --- Conversions, one value at a time --------------------------------------- */

/* A device-ID conversion that succeeds, in any form below, writes no trace
   record and calls no service of the host; a DN that yields no device ID
   is traced as the C++ class traces it (level 5). */

/* The FDN or resource DN of a device ID: "NE=42", "OS=1", "EMS=10485760",
   "ONE=4063232", the keyword chosen by the ID's range. Never
   PRIDC_E_CONVERSION. */
PRIDC_C_API int PRIDC_CALL pridc_devid_to_fdn(uint32_t device_id, char* buffer, size_t size,
                                              size_t* length);
PRIDC_C_API int PRIDC_CALL pridc_devid_to_resdn(uint32_t device_id, char* buffer, size_t size,
                                                size_t* length);

/* The device ID of an FDN or resource DN, split at the DN separator.
   REQUIRES: device_id is not NULL. */
PRIDC_C_API int PRIDC_CALL pridc_fdn_to_devid(const char* fdn, size_t fdn_length,
                                              uint32_t* device_id);
PRIDC_C_API int PRIDC_CALL pridc_resdn_to_devid(const char* resdn, size_t resdn_length,
                                                uint32_t* device_id);

/* Resource DN to FDN and back: this product's rule gives the text as it is. */
PRIDC_C_API int PRIDC_CALL pridc_resdn_to_fdn(const char* resdn, size_t resdn_length, char* buffer,
                                              size_t size, size_t* length);
PRIDC_C_API int PRIDC_CALL pridc_fdn_to_resdn(const char* fdn, size_t fdn_length, char* buffer,
                                              size_t size, size_t* length);

/* The converter's parameters: the DN separator ("," unless the settings say
   otherwise) and the DN of the local NM ("OS=1" unless they say otherwise). */
PRIDC_C_API int PRIDC_CALL pridc_dn_separator(char* buffer, size_t size, size_t* length);
PRIDC_C_API int PRIDC_CALL pridc_local_nm(char* buffer, size_t size, size_t* length);

/* --- Conversions in batches -------------------------------------------------- */

/* Each call crosses the surface once for many values, which is what a
   foreign-function interface pays for. Each value converts exactly as its
   single form above converts it, with the same trace records. */

/* The DNs of `count` device IDs, joined with the byte `delimiter` (count - 1
   delimiters, none after the last DN), into `buffer` by the rules of text
   out. No DN of a device ID holds anything but letters, '=', '-' and digits,
   so '\n' or '\0' makes a safe delimiter. A buffer of
   count * (PRIDC_DEVID_DN_MAX + 1) bytes, and 1 for count 0, always holds
   the result; that product does not wrap for any count up to
   PRIDC_DEVIDS_COUNT_MAX, and a larger count is PRIDC_E_OVERFLOW, refused
   before anything is read or written (split such a batch). Never
   PRIDC_E_CONVERSION.
   REQUIRES: device_ids is not NULL when count > 0. */
/* The largest count of pridc_devids_to_fdns and _resdns (since 1.2). */
#define PRIDC_DEVIDS_COUNT_MAX (SIZE_MAX / (PRIDC_DEVID_DN_MAX + 1))
PRIDC_C_API int PRIDC_CALL pridc_devids_to_fdns(const uint32_t* device_ids, size_t count,
                                                char delimiter, char* buffer, size_t size,
                                                size_t* length);
PRIDC_C_API int PRIDC_CALL pridc_devids_to_resdns(const uint32_t* device_ids, size_t count,
                                                  char delimiter, char* buffer, size_t size,
                                                  size_t* length);

/* The device IDs of `count` DNs given as one text, the DNs joined with the
   byte `delimiter`: the text holds count - 1 delimiters (and for count 0
   nothing at all; one DN that is empty is the empty text with count 1).
   device_ids[i] receives the ID of the i-th DN, 0 when it fails;
   statuses[i], when statuses is not NULL, PRIDC_OK or PRIDC_E_CONVERSION.
   Returns PRIDC_OK when every DN converted, PRIDC_E_CONVERSION when any
   failed; *first_failed (when not NULL) is then the index of the first that
   failed, and `count` when none did. Returns PRIDC_E_ARGUMENT when the
   text holds another number of DNs than `count`, and PRIDC_E_OVERFLOW when
   `count` is above PRIDC_DNS_COUNT_MAX (no array of that many IDs has a
   size that size_t holds): then it converts nothing and writes nothing, not
   even *first_failed. When the call fails as a whole (PRIDC_E_MEMORY,
   PRIDC_E_INTERNAL), every ID is 0, every status that status, and
   *first_failed 0.
   A DN that holds the delimiter byte cannot be passed this way: choose a
   byte that no DN of the batch holds, or convert such a DN alone.
   REQUIRES: device_ids is not NULL when count > 0. */
PRIDC_C_API int PRIDC_CALL pridc_fdns_to_devids(const char* dns, size_t dns_length, char delimiter,
                                                uint32_t* device_ids, int* statuses, size_t count,
                                                size_t* first_failed);
PRIDC_C_API int PRIDC_CALL pridc_resdns_to_devids(const char* dns, size_t dns_length,
                                                  char delimiter, uint32_t* device_ids,
                                                  int* statuses, size_t count,
                                                  size_t* first_failed);
/* The largest count of pridc_fdns_to_devids and _resdns_to_devids (since
   1.2). */
#define PRIDC_DNS_COUNT_MAX (SIZE_MAX / sizeof(uint32_t))

/* --- The default services ----------------------------------------------------- */

/* Loads the XML settings file at `path` (UTF-8), for the converter to read
   its parameters from when it is first used; see docs/library.md for the
   file. On failure returns PRIDC_E_SETTINGS and keeps what was loaded
   before; `message` (may be NULL) receives the reason, naming the file and,
   for malformed XML, the line and column, cut to fit `message_size` bytes
   with its NUL (the empty string on success). Safe to call from several
   threads at once (see Threads above). */
PRIDC_C_API int PRIDC_CALL pridc_load_settings(const char* path, char* message,
                                               size_t message_size);

/* As pridc_load_settings, and *message_length (when message_length is not
   NULL) receives the whole reason's length without its NUL, 0 on success:
   when it is message_size or more the reason was cut, and a second call
   with message_length + 1 bytes gets all of it (the file is read again, so
   the second reason may differ; ask until it fits). Since 1.2. */
PRIDC_C_API int PRIDC_CALL pridc_load_settings_ex(const char* path, char* message,
                                                  size_t message_size, size_t* message_length);

/* The trace threshold: records of `level` and above are written, 0 writes
   none (the initial state). Levels are 1 debug, 2 info, 3 notice, 4 warning,
   5 error; the converter writes failures at 5. Any other level is
   PRIDC_E_ARGUMENT. */
PRIDC_C_API int PRIDC_CALL pridc_trace_level(int level);

/* Trace records go to standard error (the initial destination). */
PRIDC_C_API int PRIDC_CALL pridc_trace_to_stderr(void);

/* Trace records are appended to the file at `path` (UTF-8), created when
   needed. On failure returns PRIDC_E_SETTINGS and keeps the previous
   destination; `message` as for pridc_load_settings. */
PRIDC_C_API int PRIDC_CALL pridc_trace_to_file(const char* path, char* message,
                                               size_t message_size);

/* As pridc_trace_to_file, with the reason's whole length as for
   pridc_load_settings_ex. Since 1.2. */
PRIDC_C_API int PRIDC_CALL pridc_trace_to_file_ex(const char* path, char* message,
                                                  size_t message_size, size_t* message_length);

/* Receives each trace record, one line as a trace file would hold it but
   without its line end ("2026-12-23T10:00:00.000000Z L5 M1 T4242 ..."),
   `length` bytes at `record` (no NUL after them), on the thread that
   traced. Calls are never concurrent: the sink is called under the trace
   service's lock, so it must return, and must not call back into this
   library. */
typedef void(PRIDC_CALL* pridc_trace_sink)(void* context, const char* record, size_t length);

/* Trace records go to `sink`, with `context` passed through; a sink of NULL
   goes back to standard error. The module (shared library, DLL) that holds
   the sink, and the one whose data `context` is, stay loaded for the rest
   of the process (since 1.3), whatever the host unloads. */
PRIDC_C_API int PRIDC_CALL pridc_trace_to_sink(pridc_trace_sink sink, void* context);

/* As pridc_load_settings_ex and pridc_trace_to_file_ex, with the path given
   as text in: `path_length` bytes at `path`, or PRIDC_NUL_TERMINATED, so
   that a path that holds a NUL byte is refused with the reason instead of
   being cut short at it. A NULL path is PRIDC_E_ARGUMENT. Since 1.3. */
PRIDC_C_API int PRIDC_CALL pridc_load_settings_path(const char* path, size_t path_length,
                                                    char* message, size_t message_size,
                                                    size_t* message_length);
PRIDC_C_API int PRIDC_CALL pridc_trace_to_file_path(const char* path, size_t path_length,
                                                    char* message, size_t message_size,
                                                    size_t* message_length);

/* Loads the settings from an XML document in memory, `xml_length` bytes at
   `xml`, as pridc_load_settings loads a file's; `origin` (text in) names
   the document in the message ("settings 'origin', line 1, column 7: ...").
   The message as for pridc_load_settings_ex. Since 1.3. */
PRIDC_C_API int PRIDC_CALL pridc_load_settings_text(const char* xml, size_t xml_length,
                                                    const char* origin, size_t origin_length,
                                                    char* message, size_t message_size,
                                                    size_t* message_length);

/* Forgets the settings loaded: a converter made from now on keeps its
   defaults. Since 1.3. */
PRIDC_C_API int PRIDC_CALL pridc_unload_settings(void);

/* The trace threshold, as pridc_trace_level set it (0: off), into *level.
   PRIDC_E_ARGUMENT when level is NULL. Since 1.3. */
PRIDC_C_API int PRIDC_CALL pridc_trace_threshold(int* level);

/* Records of the `count` modules at `modules` alone are written from now on
   (the converter's records are module 1), none for count 0; numbers below 0
   are ignored, and the modules from 63 up share one switch.
   pridc_trace_all_modules lets every module's records through again (the
   initial state). PRIDC_E_ARGUMENT for modules NULL with a count. Since
   1.3. */
PRIDC_C_API int PRIDC_CALL pridc_trace_modules(const int* modules, size_t count);
PRIDC_C_API int PRIDC_CALL pridc_trace_all_modules(void);

/* The trace records dropped since the process started, because the
   destination refused them (a full disk, a closed pipe) or memory ran out:
   tracing never fails a call, so this is how a host learns of it. *count
   receives their number and *last_error the errno value of the last loss
   (ENOMEM when memory ran out), 0 when none was lost. PRIDC_E_ARGUMENT when
   either is NULL. Since 1.3. */
PRIDC_C_API int PRIDC_CALL pridc_trace_lost_records(uint64_t* count, int* last_error);

/* --- The host's own services (since 1.2) ------------------------------------ */

/* A host that has its own settings and trace services hands them over as
   callbacks with a context pointer, before the converter is first made (by
   the first conversion, parameter read or pridc_converter_instance; the
   first pridc_converter_destroy fixes the services as well). The converter
   then asks them exactly what it asks services linked into a C++ host: the
   same keys in the same order, the same levels, modules and texts, asked
   before anything is formatted. Each part that is not handed over stays
   with the default service.

   A callback runs on the thread of the call that caused it and may be called
   from any number of threads at once. It must return (no longjmp, no
   exception through this library), and must not call this library but for
   the pridc_value_ functions: a call that would make or destroy the
   converter while the library makes or destroys it (and holds the lock
   that guards it) gets PRIDC_E_REENTRY at once (since 1.3). A callback that
   reports failure makes the call that caused it return PRIDC_E_SERVICE,
   leaving its outputs as after a failure, and the converter stays usable.
   The module (shared library, DLL) that holds a callback, and the one whose
   data its context is, stay loaded for the rest of the process (since
   1.3): a host may unload a plugin that handed its services over, and the
   library goes on calling them. */

/* Where one lookup's value goes; valid only inside the lookup callback that
   received it. */
typedef struct pridc_value pridc_value;

/* Gives the value of the lookup in progress: `length` bytes at `text`, any
   bytes, NUL included. A second call replaces the first. Returns PRIDC_OK;
   PRIDC_E_ARGUMENT when value is NULL, or text NULL with length > 0;
   PRIDC_E_MEMORY (the value is then what the last call that succeeded
   gave). */
PRIDC_C_API int PRIDC_CALL pridc_value_set(pridc_value* value, const char* text, size_t length);

/* Gives the settings service's own result code for the lookup in progress,
   any int of any sign: the converter sees exactly that code as the lookup's
   result, 0 found and anything else absent, as it sees the code of a
   service linked into a C++ host. A value given with pridc_value_set is then
   written into the converter's parameter whatever the code, as a linked
   service's written value is, and a value not given leaves the parameter as
   it was, whatever the code. The callback then returns PRIDC_OK
   (PRIDC_E_NOT_FOUND means the same; the code decides); any other return is
   a failure, whose value given is written all the same, as a linked
   service's that writes and then throws is. A second call replaces the
   first. Returns PRIDC_OK; PRIDC_E_ARGUMENT when value is NULL. */
PRIDC_C_API int PRIDC_CALL pridc_value_set_code(pridc_value* value, int code);

/* The lookup's value as it stands: the text pridc_value_set last gave, or
   before any the converter's current value of the parameter being looked up
   (what a service linked into a C++ host finds in the string it is handed).
   Sets *text to its *length bytes, with a NUL after them, valid until the
   callback returns or calls pridc_value_set. Returns PRIDC_OK;
   PRIDC_E_ARGUMENT when any argument is NULL (nothing is written). */
PRIDC_C_API int PRIDC_CALL pridc_value_get(const pridc_value* value, const char** text,
                                           size_t* length);

/* Looks `key` up (`key_length` bytes with a NUL after them, e.g.
   "/vorn/eam/dn_separator"). Returns PRIDC_OK when the key is found: its
   value is what the callback last gave pridc_value_set, the empty text when
   it gave none. PRIDC_E_NOT_FOUND when it is absent: the converter keeps its
   default. PRIDC_E_SERVICE when the host's service failed; any other return
   counts as that. A callback that called pridc_value_set_code gives the
   service's own code instead of found or absent (see there). */
typedef int(PRIDC_CALL* pridc_settings_lookup)(void* context, const char* key, size_t key_length,
                                               pridc_value* value);

/* Hands the library the host's settings lookup, with `context` passed
   through; `context` must stay valid for as long as the converter may be
   made. A NULL lookup keeps the default service, and still counts as handed
   over. Returns PRIDC_OK; PRIDC_E_STATE when the converter was made already
   or settings were handed over before (nothing changes). */
PRIDC_C_API int PRIDC_CALL pridc_use_settings(pridc_settings_lookup lookup, void* context);

/* The host's trace service. Each callback returns PRIDC_OK, or
   PRIDC_E_SERVICE when the host's service failed (any other value counts as
   that). A NULL member leaves that part with the default service. */
typedef struct pridc_trace_service {
  /* sizeof(pridc_trace_service), so that later releases can add members. */
  size_t struct_size;
  /* Sets *enabled to nonzero when a record of `level` for `module` is to be
     written (*enabled is 0 when called). Asked before anything is
     formatted, once for each record. */
  int(PRIDC_CALL* is_enabled)(void* context, int level, int module, int* enabled);
  /* One record's body, formatted, as the converter's message gives it:
     `length` bytes at `text`, with a NUL after them. Only for a record that
     is_enabled let through. */
  int(PRIDC_CALL* record)(void* context, int level, int module, const char* text, size_t length);
  /* Function entry and exit: enter when an operation of the converter
     starts, leave when it ends, on every path, on the same thread, nested.
     `label` is static text ("ProductResourceIDConvert, instance()"). enter
     may set *frame (NULL when called) to anything; the matching leave gets
     it back. A leave that fails while the call fails anyway is not
     reported. */
  int(PRIDC_CALL* enter)(void* context, int module, const char* label, void** frame);
  int(PRIDC_CALL* leave)(void* context, void* frame);
} pridc_trace_service;

/* Hands the library the host's trace service (the struct is copied), with
   `context` passed to each callback; `context` must stay valid for the life
   of the process. Returns PRIDC_OK; PRIDC_E_ARGUMENT when service is NULL
   or its struct_size is less than this release's struct; PRIDC_E_STATE when
   the converter was made already or a trace service was handed over before
   (nothing changes). */
PRIDC_C_API int PRIDC_CALL pridc_use_trace(const pridc_trace_service* service, void* context);

/* --- The converter by handle (since 1.2) ------------------------------------ */

/* The class's operations one by one, for a C++ layer over this surface that
   gives a host the class itself: each call does exactly what the member of
   that name does, with the same traces. A handle is the one converter (from
   pridc_converter_instance) or a copy of it; pridc_converter_destroy ends
   the one converter's handle, and every handle must be dropped then. The
   handle-free functions above keep working on the one converter (they make
   it again after pridc_converter_destroy). A NULL handle, or a NULL where a
   device ID goes, is PRIDC_E_ARGUMENT. Threads as for the class:
   conversions on any number at once; no call may use a handle while another
   destroys or releases it. */
typedef struct pridc_converter pridc_converter;

/* The one converter, made and initialised on the first call (the parameters
   are read then), as instance() does; every call holds its function trace.
   *converter is NULL unless PRIDC_OK. PRIDC_E_SERVICE when a host service
   failed while making it (nothing was made: the next call tries again),
   PRIDC_E_INTERNAL when the class gives none (its lock cannot be taken),
   PRIDC_E_MEMORY; PRIDC_E_ARGUMENT when converter is NULL. */
PRIDC_C_API int PRIDC_CALL pridc_converter_instance(pridc_converter** converter);

/* Deletes the one converter, if there is one, as destroy() does: the next
   instance reads the parameters again. PRIDC_OK, or PRIDC_E_SERVICE when a
   host service failed: in the destructor's function trace, the converter
   is gone all the same; in destroy's own entry trace, before it did
   anything, nothing changed (as with the class). */
PRIDC_C_API int PRIDC_CALL pridc_converter_destroy(void);

/* A copy of `from`, as the class's copy constructor makes it (the two
   parameters, no trace); released with pridc_converter_release. *copy is
   NULL unless PRIDC_OK. */
PRIDC_C_API int PRIDC_CALL pridc_converter_copy(const pridc_converter* from,
                                                pridc_converter** copy);
/* `from`'s parameters into `to`, as the class's copy assignment. */
PRIDC_C_API int PRIDC_CALL pridc_converter_assign(pridc_converter* to, const pridc_converter* from);
/* Deletes a copy (with the destructor's function trace). The one converter
   is never released this way: PRIDC_E_ARGUMENT. */
PRIDC_C_API int PRIDC_CALL pridc_converter_release(pridc_converter* copy);

/* initialize(arg) and finalize(); *result (may be NULL) receives what the
   member returns. */
PRIDC_C_API int PRIDC_CALL pridc_converter_initialize(pridc_converter* converter, void* arg,
                                                      long* result);
PRIDC_C_API int PRIDC_CALL pridc_converter_finalize(pridc_converter* converter, long* result);

/* GetNEDNSeparator() and GetLocalNM(), by the rules of text out. */
PRIDC_C_API int PRIDC_CALL pridc_converter_dn_separator(const pridc_converter* converter,
                                                        char* buffer, size_t size, size_t* length);
PRIDC_C_API int PRIDC_CALL pridc_converter_local_nm(const pridc_converter* converter, char* buffer,
                                                    size_t size, size_t* length);

/* The entry points AdpDevID2FDN, AdpDevID2ResDN, AdpFDN2DevID,
   AdpResDN2DevID, AdpResDN2FDN and AdpFDN2ResDN on that object. *result
   (may be NULL) receives the member's own return value when it returned;
   the status is PRIDC_E_CONVERSION where it returned -1, with a device ID
   of 0 and the text the member left (by the rules of text out). Each call
   converts once, and text out that does not fit is PRIDC_E_BUFFER after
   the conversion (and its traces) happened: a layer that must not trace
   twice sizes its buffer beforehand. A device ID's DN fits
   PRIDC_DEVID_DN_MAX + 1 bytes; this product's DN hooks give the input
   back, so input length + 1 bytes hold their result. */
PRIDC_C_API int PRIDC_CALL pridc_converter_devid_to_fdn(pridc_converter* converter,
                                                        uint32_t device_id, char* buffer,
                                                        size_t size, size_t* length, int* result);
PRIDC_C_API int PRIDC_CALL pridc_converter_devid_to_resdn(pridc_converter* converter,
                                                          uint32_t device_id, char* buffer,
                                                          size_t size, size_t* length, int* result);
PRIDC_C_API int PRIDC_CALL pridc_converter_fdn_to_devid(pridc_converter* converter, const char* fdn,
                                                        size_t fdn_length, uint32_t* device_id,
                                                        int* result);
PRIDC_C_API int PRIDC_CALL pridc_converter_resdn_to_devid(pridc_converter* converter,
                                                          const char* resdn, size_t resdn_length,
                                                          uint32_t* device_id, int* result);
PRIDC_C_API int PRIDC_CALL pridc_converter_resdn_to_fdn(pridc_converter* converter,
                                                        const char* resdn, size_t resdn_length,
                                                        char* buffer, size_t size, size_t* length,
                                                        int* result);
PRIDC_C_API int PRIDC_CALL pridc_converter_fdn_to_resdn(pridc_converter* converter, const char* fdn,
                                                        size_t fdn_length, char* buffer,
                                                        size_t size, size_t* length, int* result);

/* The product hooks resourceId2Fdn and fdn2ResourceId, as the two above. */
PRIDC_C_API int PRIDC_CALL pridc_converter_resource_id_to_fdn(pridc_converter* converter,
                                                              const char* resource_id,
                                                              size_t length_in, char* buffer,
                                                              size_t size, size_t* length,
                                                              long* result);
PRIDC_C_API int PRIDC_CALL pridc_converter_fdn_to_resource_id(pridc_converter* converter,
                                                              const char* fdn, size_t length_in,
                                                              char* buffer, size_t size,
                                                              size_t* length, long* result);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* PRODUCT_RESOURCE_ID_CONVERT_C_H_ */
