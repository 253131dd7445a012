/*
 * Keeps trace and settings calls in memory so that a test can read them back, and throws where a
 * test has armed a fault. A traced message passes through checkValid, setBody, which renders the
 * text into a body, and trace, which takes the text out and stores a record; function wrappers
 * store theirs directly. Settings lookups are answered from a map that the test fills. One State
 * behind one mutex holds it all, and it outlives a test, so reset() has to come before the next
 * set-up.
 */
#include "RecordingServices.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "Setting.h"
#include "TraceClient.h"

#if !defined(PRIDC_CLASS_OVER_C)
#include <ace/Message_Block.h>
#endif

namespace recording {
namespace {

// The code returned and the value written are independent: a lookup can write and still fail, or
// return 0 and leave the caller's string as it was, which is what an empty `written` means.
struct Lookup {
  int code;
  std::optional<std::string> written;
};

struct State {
  std::mutex mutex;
  std::vector<Record> records;
  // Consulted only while allLevels is false.
  std::vector<int> enabledLevels;
  bool allLevels = true;
  int checkValidCalls = 0;
  int setBodyCalls = 0;
  bool throwFromSetBody = false;
  bool throwFromTrace = false;
  std::string throwingFunctionTrace;
  std::map<std::string, Lookup> settings;
  std::vector<std::string> lookups;
  // Counts down to one throw: set to 2, the first lookup lowers it to 1, the second to 0 and
  // throws, and at 0 it is disarmed. The next field works the same way for checkValid.
  int lookupsUntilThrow = 0;
  int traceChecksUntilThrow = 0;
  void (*callDuringLookup)() = nullptr;
  // Borrowed from the test and not closed here; null means no report.
  std::FILE* out = nullptr;
};

[[nodiscard]] State& state() {
  static State s;
  return s;
}

// Whether the n-th call from now, counted down in `until`, is this one.
[[nodiscard]] bool countDown(int& until) { return until > 0 && --until == 0; }

// Keeps `record`, and reports it where reportTo() said.
// REQUIRES: the state's mutex held.
void keep(State& s, Record record) {
  if (s.out != nullptr) {
    // The line is built first and written in one call. It goes out before the record is stored, so
    // it is printed even if storing then runs out of memory.
    std::ostringstream line;
    PrintTo(record, &line);
    static_cast<void>(std::fprintf(s.out, "%s\n", line.str().c_str()));
  }
  s.records.push_back(std::move(record));
}

#if defined(PRIDC_CLASS_OVER_C)

// Without ACE, a block pointer is only a disguise for a pointer to this type. It has to go back
// through takeBody, which casts it back and deletes it.
struct Body {
  std::string text;
};

[[nodiscard]] ACE_Message_Block* makeBody(const std::string& text) {
  return reinterpret_cast<ACE_Message_Block*>(new Body{text});
}

// The body's text; the body is released whatever happens.
[[nodiscard]] std::string takeBody(ACE_Message_Block* block) {
  const std::unique_ptr<Body> body(reinterpret_cast<Body*>(block));
  return body != nullptr ? body->text : std::string();
}

#else

[[nodiscard]] ACE_Message_Block* makeBody(const std::string& text) {
  auto* block = new ACE_Message_Block(text.size() + 1);
  // The terminating NUL is copied too, so "abc" takes 4 bytes: takeBody reads from rd_ptr() up to
  // that NUL.
  block->copy(text.c_str(), text.size() + 1);
  return block;
}

[[nodiscard]] std::string takeBody(ACE_Message_Block* body) {
  // The returned string is built before this guard's destructor runs, so the text is copied out
  // before the block goes, and the block is released even if that copy throws.
  struct Release {
    ACE_Message_Block* block;
    ~Release() {
      if (block != nullptr) block->release();
    }
  } owned{body};
  return body != nullptr ? std::string(body->rd_ptr()) : std::string();
}

#endif

// Renders the conversions the converter uses: %s (narrow), %ls, %d, %%.
[[nodiscard]] std::string render(const wchar_t* format, va_list args) {
  std::string out;
  for (const wchar_t* p = format; *p != L'\0'; ++p) {
    if (*p != L'%') {
      out += static_cast<char>(*p);
      continue;
    }
    // A lone % at the end of the format lands on the NUL here and reaches the throw below, so the
    // loop does not run past the end.
    ++p;
    if (*p == L's') {
      out += va_arg(args, const char*);
    } else if (*p == L'd') {
      out += std::to_string(va_arg(args, int));
    } else if (*p == L'l' && p[1] == L's') {
      ++p;
      for (const wchar_t* w = va_arg(args, const wchar_t*); *w != L'\0'; ++w) {
        out += static_cast<char>(*w);
      }
    } else if (*p == L'%') {
      out += '%';
    } else {
      // An unknown conversion has an argument of unknown type, so nothing after it could be
      // fetched correctly. setBody closes the argument list before passing this on.
      throw std::logic_error("recording double: unexpected conversion in trace format");
    }
  }
  return out;
}

}  // namespace

Record message(int level, std::string text, int module) {
  return Record{Record::kMessage, level, module, std::move(text)};
}
Record enter(std::string label, int module) {
  return Record{Record::kEnter, 0, module, std::move(label)};
}
Record exit(std::string label, int module) {
  return Record{Record::kExit, 0, module, std::move(label)};
}

// A State holds a mutex and cannot be assigned afresh, so a field added to it needs its own line
// here.
void reset() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.records.clear();
  s.enabledLevels.clear();
  s.allLevels = true;
  s.checkValidCalls = 0;
  s.setBodyCalls = 0;
  s.throwFromSetBody = false;
  s.throwFromTrace = false;
  s.throwingFunctionTrace.clear();
  s.settings.clear();
  s.lookups.clear();
  s.lookupsUntilThrow = 0;
  s.traceChecksUntilThrow = 0;
  s.callDuringLookup = nullptr;
  s.out = nullptr;
}

// An empty list turns every level off; reset() turns them all on again.
void enableLevels(std::vector<int> levels) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().allLevels = false;
  state().enabledLevels = std::move(levels);
}

std::vector<Record> records() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().records;
}

std::vector<Record> messages() {
  std::vector<Record> out;
  // records() takes the lock and returns a copy. Locking here as well would deadlock, as the mutex
  // is not recursive.
  for (const Record& r : records()) {
    if (r.kind == Record::kMessage) out.push_back(r);
  }
  return out;
}

// Settings, logged lookups, enabled levels and armed faults stay as they are.
void clearRecords() {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().records.clear();
  state().checkValidCalls = 0;
  state().setBodyCalls = 0;
}

int checkValidCalls() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().checkValidCalls;
}

int setBodyCalls() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().setBodyCalls;
}

void throwFromSetBody(bool on) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().throwFromSetBody = on;
}

void throwFromTrace(bool on) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().throwFromTrace = on;
}

// The label has to match exactly, and each entry with it throws until an empty label or reset()
// disarms it.
void throwFromFunctionTrace(const std::string& label) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().throwingFunctionTrace = label;
}

void throwOnTraceCheck(int n) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().traceChecksUntilThrow = n;
}

void reportTo(std::FILE* out) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().out = out;
}

void setSetting(const std::string& key, const std::string& value) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().settings[key] = Lookup{0, value};
}

// A null `written` leaves the caller's value alone, while "" overwrites it with an empty string.
void setLookup(const std::string& key, int code, const char* written) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().settings[key] =
      Lookup{code, written != nullptr ? std::optional<std::string>(written) : std::nullopt};
}

std::vector<std::string> lookups() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().lookups;
}

void throwOnLookup(int n) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().lookupsUntilThrow = n;
}

// The call runs on each lookup until it is replaced, set to null or reset.
void callDuringLookup(void (*call)()) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().callDuringLookup = call;
}

// Takes no lock, since keep() calls it with the mutex held. A message of level 3 from module 2
// prints as "L3 M2 text".
void PrintTo(const Record& r, std::ostream* out) {
  switch (r.kind) {
    case Record::kMessage:
      *out << "L" << r.level << " M" << r.module << " " << r.text;
      break;
    case Record::kEnter:
      *out << "enter M" << r.module << " " << r.text;
      break;
    case Record::kExit:
      *out << "exit M" << r.module << " " << r.text;
      break;
  }
}

std::string describe(const std::vector<Record>& records) {
  std::ostringstream out;
  for (const Record& r : records) {
    out << "  ";
    PrintTo(r, &out);
    out << "\n";
  }
  return out.str();
}

}  // namespace recording

// --- The service members, as a host defines them -------------------------

namespace vORNcommon {

TraceClient* TraceClient::Instance() {
  static TraceClient client;
  return &client;
}

bool TraceClient::checkValid(const _ETraceLevel& level, const int& /*module*/) {
  recording::State& s = recording::state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Counted first, so checks that throw or are refused count too.
  ++s.checkValidCalls;
  if (recording::countDown(s.traceChecksUntilThrow)) {
    throw recording::TraceFailure("recording double: checkValid fails");
  }
  if (s.allLevels) return true;
  for (int enabled : s.enabledLevels) {
    // Levels match exactly, not as a threshold: enabling 3 leaves 4 off.
    if (enabled == level) return true;
  }
  return false;
}

ACE_Message_Block* TraceClient::setBody(const wchar_t* format, ...) {
  {
    // This scope ends the lock before rendering, which uses no shared state.
    recording::State& s = recording::state();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.setBodyCalls;
    if (s.throwFromSetBody) throw recording::TraceFailure("recording double: setBody fails");
  }
  va_list args;
  va_start(args, format);
  std::string text;
  try {
    text = recording::render(format, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
  return recording::makeBody(text);
}

void TraceClient::trace(_ETraceLevel level, int module, ACE_Message_Block* body) {
  // The body is ours whatever happens, also when copying its text runs out
  // of memory.
  const std::string text = recording::takeBody(body);
  recording::State& s = recording::state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // The body is already freed here, so a failing trace leaks nothing and stores no record.
  if (s.throwFromTrace) throw recording::TraceFailure("recording double: trace fails");
  recording::keep(s, recording::message(level, text, module));
}

FuncTraceWrapper::FuncTraceWrapper(int module, const char* label)
    : m_module(module), m_label(label) {
  recording::State& s = recording::state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // An object whose constructor throws is not destroyed, so this function gets neither an enter
  // nor an exit record.
  if (!s.throwingFunctionTrace.empty() && s.throwingFunctionTrace == m_label) {
    throw recording::FunctionTraceFailure();
  }
  recording::keep(s, recording::enter(m_label, m_module));
}

FuncTraceWrapper::~FuncTraceWrapper() {
  // A destructor must not throw: when storing the record runs out of memory,
  // the record is lost, as a host's trace service would drop it.
  try {
    recording::State& s = recording::state();
    std::lock_guard<std::mutex> lock(s.mutex);
    recording::keep(s, recording::exit(m_label, m_module));
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace vORNcommon

namespace vORNSetting {

Setting* Setting::instance() {
  static Setting setting;
  return &setting;
}

int Setting::getParamValue(const std::string& key, std::string& value) {
  recording::State& s = recording::state();
  void (*call)() = nullptr;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    call = s.callDuringLookup;
  }
  // Outside the double's lock, which the call may need.
  if (call != nullptr) call();
  // Locked again only after the call, so a setting that the call changed already holds for this
  // lookup.
  std::lock_guard<std::mutex> lock(s.mutex);
  // Logged before the answer is known, so absent keys and lookups that throw are listed too.
  s.lookups.push_back(key);
  if (s.out != nullptr) static_cast<void>(std::fprintf(s.out, "lookup %s\n", key.c_str()));
  const auto found = s.settings.find(key);
  if (found != s.settings.end() && found->second.written) value = *found->second.written;
  // A lookup that throws does so after writing, which leaves what it wrote.
  if (recording::countDown(s.lookupsUntilThrow)) throw recording::LookupFailure();
  return found == s.settings.end() ? recording::kAbsentCode : found->second.code;
}

}  // namespace vORNSetting
