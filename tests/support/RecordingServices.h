#ifndef PRIDC_TESTS_RECORDING_SERVICES_H_
#define PRIDC_TESTS_RECORDING_SERVICES_H_

// A recording double of the trace and settings services, the one double of
// the services' contract (Setting.h, TraceClient.h): linked into a test
// executable in place of the default services, the way a host links its
// own, and built into the installed package's hosts as their own services
// (tests/install), with the installed headers alone. Every test starts from
// reset().
//
// With the linked class, a record's body is an ACE_Message_Block, as the
// contract says. A host of the class over the C surface has no ACE: there
// the body is text of the double's own, handed out under the name of the
// contract's type; it never leaves the double, as setBody's result only
// comes back to trace.

#include <cstdio>
#include <exception>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

// On Windows the double is a DLL in place of the default services' DLL, and
// these controls are exported from it; elsewhere it is linked as object files.
#if defined(_WIN32) && defined(RECORDING_SERVICES_DLL)
#if defined(VORN_PLATFORM_BUILDING_SERVICES)
#define RECORDING_API __declspec(dllexport)
#else
#define RECORDING_API __declspec(dllimport)
#endif
#else
#define RECORDING_API
#endif

namespace recording {

// What the double's services throw: types of the double's own, as a host's
// services throw theirs, so that a test sees the service's very exception
// reach the caller, and not a std::runtime_error or std::bad_alloc that a
// library made of it (none of them derives from either).
class Failure : public std::exception {
 public:
  explicit Failure(const char* what) noexcept : m_what(what) {}
  [[nodiscard]] const char* what() const noexcept override { return m_what; }

 private:
  const char* m_what;
};
// From a settings lookup.
struct LookupFailure : Failure {
  LookupFailure() noexcept : Failure("recording double: lookup fails") {}
};
// From setBody or trace.
struct TraceFailure : Failure {
  using Failure::Failure;
};
// From a function trace's constructor.
struct FunctionTraceFailure : Failure {
  FunctionTraceFailure() noexcept : Failure("recording double: function trace fails") {}
};

struct Record {
  enum Kind { kMessage, kEnter, kExit };
  Kind kind;
  int level;  // messages only
  int module;
  std::string text;  // rendered body, or the function-trace label

  bool operator==(const Record& other) const {
    return kind == other.kind && level == other.level && module == other.module &&
           text == other.text;
  }
};

// Shorthands for expected records; module 1 is the converter's.
[[nodiscard]] RECORDING_API Record message(int level, std::string text, int module = 1);
[[nodiscard]] RECORDING_API Record enter(std::string label, int module = 1);
[[nodiscard]] RECORDING_API Record exit(std::string label, int module = 1);

// Back to the initial state: no records, every level enabled, no settings,
// no injected faults, counters zero.
RECORDING_API void reset();

// Trace service.
RECORDING_API void enableLevels(std::vector<int> levels);  // only these levels pass checkValid
[[nodiscard]] RECORDING_API std::vector<Record> records();
[[nodiscard]] RECORDING_API std::vector<Record> messages();  // message records only
RECORDING_API void clearRecords();                           // and the two counters
[[nodiscard]] RECORDING_API int checkValidCalls();
[[nodiscard]] RECORDING_API int setBodyCalls();
RECORDING_API void throwFromSetBody(bool on);
RECORDING_API void throwFromTrace(bool on);
// The function trace labelled `label` throws when it is constructed (and
// records nothing); the empty label disables it.
RECORDING_API void throwFromFunctionTrace(const std::string& label);
// The n-th checkValid from now throws; 0 disables.
RECORDING_API void throwOnTraceCheck(int n);
// From now on each record also goes to `out` as a line ("L5 M1 <text>",
// "enter M1 <label>", "exit M1 <label>"), and each lookup as "lookup
// <key>"; null stops it.
RECORDING_API void reportTo(std::FILE* out);

// Settings service. A key that is set is found (code 0); any other key
// returns kAbsentCode and leaves the value untouched.
constexpr int kAbsentCode = 7;
RECORDING_API void setSetting(const std::string& key, const std::string& value);
// The lookup of `key` returns `code` and writes `written` into the value, or
// leaves the value untouched when `written` is null, whatever the code.
RECORDING_API void setLookup(const std::string& key, int code, const char* written = nullptr);
[[nodiscard]] RECORDING_API std::vector<std::string> lookups();  // keys asked, in order
// The n-th lookup from now throws, after writing what its key writes; 0
// disables.
RECORDING_API void throwOnLookup(int n);
// Every lookup from now calls `call` first, as a careless host's service
// calls the converter from inside; null disables.
RECORDING_API void callDuringLookup(void (*call)());

[[nodiscard]] RECORDING_API std::string describe(const std::vector<Record>& records);
RECORDING_API void PrintTo(const Record& record, std::ostream* out);  // for GoogleTest

}  // namespace recording

#endif  // PRIDC_TESTS_RECORDING_SERVICES_H_
