#ifndef PRIDC_TESTS_RECORDING_SERVICES_H_
#define PRIDC_TESTS_RECORDING_SERVICES_H_

// A recording double of the trace and settings services, linked into a test
// executable in place of the default services, the way a host links its
// own. Every test starts from reset().

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace recording {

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
Record message(int level, std::string text, int module = 1);
Record enter(std::string label, int module = 1);
Record exit(std::string label, int module = 1);

// Back to the initial state: no records, every level enabled, no settings,
// no injected faults, counters zero.
void reset();

// Trace service.
void enableLevels(std::vector<int> levels);  // only these levels pass checkValid
std::vector<Record> records();
std::vector<Record> messages();  // message records only
void clearRecords();             // and the two counters
int checkValidCalls();
int setBodyCalls();
void throwFromSetBody(bool on);
void throwFromTrace(bool on);

// Settings service. A key that is set is found (code 0); any other key
// returns kAbsentCode and leaves the value untouched.
constexpr int kAbsentCode = 7;
void setSetting(const std::string& key, const std::string& value);
std::vector<std::string> lookups();  // keys asked, in order
void throwOnLookup(int n);           // the n-th lookup from now throws; 0 disables

std::string describe(const std::vector<Record>& records);
void PrintTo(const Record& record, std::ostream* out);  // for GoogleTest

}  // namespace recording

#endif  // PRIDC_TESTS_RECORDING_SERVICES_H_
