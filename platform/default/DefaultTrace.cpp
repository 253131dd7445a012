// The default trace service: records as single lines on standard error or in
// a file, filtered by a threshold level and a module set the host chooses.

#include "TraceClient.h"

#include <ace/Message_Block.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>

#include "DefaultTrace.h"
#include "FileMessages.h"
#include "TraceFormat.h"
#include "port/Port.h"
#include "port/Write.h"

namespace vORNcommon {
namespace {

// Levels a record can carry; checkValid answers false outside this range.
constexpr int kLevelCount = 8;
// Modules from this one up share the last bit of a module mask.
constexpr int kSharedModuleBit = 63;
constexpr std::uint64_t kAllModules = ~std::uint64_t{0};

// The modules enabled at each level, derived from the configuration below so
// that checkValid is a single relaxed load. All state here is constant-
// initialised and trivially destructible: tracing works from any static
// constructor or destructor of the host. (The one destructor, of
// g_outputFileCloser below, only closes the trace file.)
std::atomic<std::uint64_t> g_enabledModules[kLevelCount];

// The configuration the masks are derived from; writers hold g_configMutex.
std::mutex g_configMutex;
int g_threshold = default_trace::kOff;
std::uint64_t g_moduleFilter = kAllModules;

// The destination: a descriptor, or a sink when one is set. g_outputMutex is
// held for the write of a whole line, so a destination change never closes
// a descriptor a write is using, nor drops a sink a call is in.
std::mutex g_outputMutex;
int g_outputFd = port::kStandardError;
bool g_ownsOutputFd = false;
// The destination holds the first part of a record that could not be
// taken back: the next record starts on a line of its own.
bool g_outputMidLine = false;
default_trace::RecordSink g_sink = nullptr;
void* g_sinkContext = nullptr;

TraceClient g_traceClient;

// Closes the trace file when the library is unloaded (dlclose, FreeLibrary),
// so that loading and unloading it leaves no descriptor behind, and at exit.
// A linked library's static objects are destroyed after its host's, so the
// host's static destructors still trace into the file; whatever traces later
// goes to stderr, never to a closed descriptor. A thread that still holds the
// lock (one tracing while the process exits, or one Windows ended there in
// the middle of a write) keeps the file open: the system closes it with the
// process, and waiting for that thread could wait forever.
struct OutputFileCloser {
  OutputFileCloser() = default;
  OutputFileCloser(const OutputFileCloser&) = delete;
  OutputFileCloser& operator=(const OutputFileCloser&) = delete;
  ~OutputFileCloser() {
    std::unique_lock<std::mutex> lock(g_outputMutex, std::try_to_lock);
    if (!lock.owns_lock() || !g_ownsOutputFd) return;
    const int fd = g_outputFd;
    g_outputFd = port::kStandardError;
    g_ownsOutputFd = false;
    g_outputMidLine = false;
    lock.unlock();
    port::close(fd);
  }
};
const OutputFileCloser g_outputFileCloser;

// Records dropped: the destination refused them or memory ran out. The error
// is stored before the count is raised, so a reader that sees a count sees
// an error of that loss or a later one.
std::atomic<std::uint64_t> g_lostRecords{0};
std::atomic<int> g_lastLossError{0};

void countLostRecord(int error) noexcept {
  g_lastLossError.store(error, std::memory_order_relaxed);
  g_lostRecords.fetch_add(1, std::memory_order_release);
}

[[nodiscard]] std::uint64_t moduleBit(int module) {
  return std::uint64_t{1} << (module < kSharedModuleBit ? module : kSharedModuleBit);
}

[[nodiscard]] bool isEnabled(long long level, int module) {
  if (level < 0 || level >= kLevelCount || module < 0) return false;
  return (g_enabledModules[level].load(std::memory_order_relaxed) & moduleBit(module)) != 0;
}

// A host may hand over any value of the integer a level is stored in (a C
// host, or a cast), beyond the enumeration's range 0..7. Read as the
// enumeration such a value would be undefined, so it is read as the integer.
[[nodiscard]] long long levelValue(const _ETraceLevel& level) {
  std::underlying_type_t<_ETraceLevel> value;
  static_assert(sizeof value == sizeof level);
  std::memcpy(&value, &level, sizeof value);
  return static_cast<long long>(value);
}

// REQUIRES: g_configMutex held.
void publishMasks() {
  for (int level = 0; level < kLevelCount; ++level) {
    const bool passes = g_threshold != default_trace::kOff && level >= g_threshold;
    g_enabledModules[level].store(passes ? g_moduleFilter : 0, std::memory_order_relaxed);
  }
}

// Replaces the destination, closing the previous one if it was a file.
void setOutput(int fd, bool owned, default_trace::RecordSink sink = nullptr,
               void* sinkContext = nullptr) {
  int previous = -1;
  {
    const std::lock_guard<std::mutex> lock(g_outputMutex);
    if (g_ownsOutputFd) previous = g_outputFd;
    g_outputFd = fd;
    g_ownsOutputFd = owned;
    g_outputMidLine = false;
    g_sink = sink;
    g_sinkContext = sinkContext;
  }
  if (previous >= 0) port::close(previous);
}

// One whole line per write, under the output lock, so that records of
// concurrent threads never mix. A line the destination refuses, or takes
// only part of, is dropped and counted: tracing never fails its caller.
// REQUIRES: `line` ends with its newline.
void writeLine(const std::string& line) {
  const std::lock_guard<std::mutex> lock(g_outputMutex);
  if (g_sink != nullptr) {
    g_sink(g_sinkContext, line.data(), line.size() - 1);
    return;
  }
  if (const int failure = port::writeLine(g_outputFd, line.data(), line.size(), g_outputMidLine)) {
    countLostRecord(failure);
  }
}

// Builds and writes one record. Never throws; leaves errno as it found it, so
// a caller can trace a failure before reporting errno.
void writeRecord(int level, int module, std::string_view body) noexcept {
  const int savedErrno = errno;
  try {
    const auto now = std::chrono::system_clock::now();
    std::string line;
    line.reserve(64 + body.size() + body.size() / 4);
    trace_format::appendRecordHeader(line, now, level, module, port::currentThreadId());
    trace_format::appendEscapedBody(line, body);
    line += '\n';
    writeLine(line);
  } catch (...) {
    // Out of memory, most likely (or the lock failed): the record is dropped.
    countLostRecord(ENOMEM);
  }
  errno = savedErrno;
}

// Writes "<verb> <label>" at TRACE_DEBUG for FuncTraceWrapper.
void writeFunctionRecord(int module, const char* verb, const char* label) noexcept {
  if (!isEnabled(TRACE_DEBUG, module)) return;
  try {
    std::string body = verb;
    body += label != nullptr ? label : "(null)";
    writeRecord(TRACE_DEBUG, module, body);
  } catch (...) {
    // Out of memory: the record is dropped.
    countLostRecord(ENOMEM);
  }
}

struct MessageBlockReleaser {
  void operator()(ACE_Message_Block* block) const { block->release(); }
};

// The host's parts of the service, when some were handed over: a copy that
// is never freed, so that a reader may keep using the one it loaded.
std::atomic<const default_trace::HostTrace*> g_hostTrace{nullptr};

[[nodiscard]] const default_trace::HostTrace* hostTrace() {
  return g_hostTrace.load(std::memory_order_acquire);
}

// The frames the host's enter gave, for its leave, of the function traces
// alive on this thread. They nest, so a stack will do: an array for the few
// the converter nests, and past its room nodes of the heap (a host may nest
// its own, or call the library from a callback). Trivially destructible, so
// it costs a thread nothing when it ends; no frame is left when it does.
constexpr unsigned kFrameRoom = 32;
thread_local void* t_frames[kFrameRoom];
thread_local unsigned t_frameDepth = 0;

struct OverflowFrame {
  void* frame;
  OverflowFrame* below;
};
thread_local OverflowFrame* t_overflowFrames = nullptr;

// Room for one more frame on this thread's stack, made before the host's
// enter is called, so that a frame enter gave is never lost to a failed
// allocation: enter is not called then, and the wrapper never exists.
class FrameRoom {
 public:
  FrameRoom()
      : m_node(t_frameDepth >= kFrameRoom ? new OverflowFrame{nullptr, nullptr} : nullptr) {}
  ~FrameRoom() { delete m_node; }
  FrameRoom(const FrameRoom&) = delete;
  FrameRoom& operator=(const FrameRoom&) = delete;

  void push(void* frame) noexcept {
    if (m_node != nullptr) {
      m_node->frame = frame;
      m_node->below = t_overflowFrames;
      t_overflowFrames = std::exchange(m_node, nullptr);
    } else {
      t_frames[t_frameDepth] = frame;
    }
    ++t_frameDepth;
  }

 private:
  OverflowFrame* m_node;
};

// REQUIRES: t_frameDepth > 0.
[[nodiscard]] void* popFrame() noexcept {
  --t_frameDepth;
  if (t_frameDepth < kFrameRoom) return t_frames[t_frameDepth];
  OverflowFrame* const top = t_overflowFrames;
  t_overflowFrames = top->below;
  void* const frame = top->frame;
  delete top;
  return frame;
}

[[nodiscard]] bool hostHasFrames(const default_trace::HostTrace* host) {
  return host != nullptr && (host->enter != nullptr || host->leave != nullptr);
}

// The body as one text with a NUL after it: a chain is joined.
[[nodiscard]] std::string bodyText(const ACE_Message_Block* body) {
  std::string text;
  for (const ACE_Message_Block* part = body; part != nullptr; part = part->cont()) {
    text.append(part->rd_ptr(), part->length());
  }
  return text;
}

}  // namespace

TraceClient* TraceClient::Instance() { return &g_traceClient; }

bool TraceClient::checkValid(const _ETraceLevel& level, const int& module) {
  const default_trace::HostTrace* host = hostTrace();
  if (host != nullptr && host->isEnabled != nullptr) {
    return host->isEnabled(host->context, static_cast<int>(levelValue(level)), module);
  }
  return isEnabled(levelValue(level), module);
}

ACE_Message_Block* TraceClient::setBody(const wchar_t* format, ...) {
  // On failure the body is null, which trace() writes as an empty record.
  std::string text;
  bool rendered = true;
  std::va_list args;
  va_start(args, format);
  try {
    text = trace_format::renderBody(format, args);
  } catch (...) {
    rendered = false;
  }
  va_end(args);
  if (!rendered) return nullptr;

  try {
    std::unique_ptr<ACE_Message_Block, MessageBlockReleaser> block(
        new ACE_Message_Block(text.size()));
    // ACE reports a failed data allocation by leaving the block without room.
    if (block->space() < text.size()) return nullptr;
    block->copy(text.data(), text.size());
    return block.release();
  } catch (...) {
    return nullptr;
  }
}

void TraceClient::trace(_ETraceLevel level, int module, ACE_Message_Block* body) {
  const std::unique_ptr<ACE_Message_Block, MessageBlockReleaser> owned(body);
  const long long value = levelValue(level);
  const default_trace::HostTrace* host = hostTrace();
  if (host != nullptr && host->record != nullptr) {
    const std::string text = bodyText(body);
    host->record(host->context, static_cast<int>(value), module, text.c_str(), text.size());
    return;
  }
  if (!isEnabled(value, module)) return;
  const int enabledLevel = static_cast<int>(value);  // within the table now
  if (body == nullptr || body->cont() == nullptr) {
    const std::string_view text =
        body != nullptr ? std::string_view(body->rd_ptr(), body->length()) : std::string_view();
    writeRecord(enabledLevel, module, text);
    return;
  }
  // A chain is joined first, so a UTF-8 sequence split between blocks is
  // still recognised as valid.
  try {
    std::string text;
    for (const ACE_Message_Block* part = body; part != nullptr; part = part->cont()) {
      text.append(part->rd_ptr(), part->length());
    }
    writeRecord(enabledLevel, module, text);
  } catch (...) {
    // Out of memory: the record is dropped.
    countLostRecord(ENOMEM);
  }
}

// With the host's enter or leave, every wrapper holds a frame on this
// thread's stack: the one enter gave, or null. When enter throws, the
// wrapper never existed and holds none.
FuncTraceWrapper::FuncTraceWrapper(int module, const char* label)
    : m_module(module), m_label(label) {
  const default_trace::HostTrace* host = hostTrace();
  if (!hostHasFrames(host)) {
    writeFunctionRecord(m_module, "Enter ", m_label);
    return;
  }
  FrameRoom room;
  if (host->enter != nullptr) {
    room.push(host->enter(host->context, m_module, m_label));
    return;
  }
  writeFunctionRecord(m_module, "Enter ", m_label);
  room.push(nullptr);
}

// A wrapper made before the host's parts were handed over holds no frame,
// and none is left below the ones made since: it ends as it began, with the
// default's record, and the host's leave never sees an exit it had no
// entry for.
FuncTraceWrapper::~FuncTraceWrapper() {
  const default_trace::HostTrace* host = hostTrace();
  if (hostHasFrames(host) && t_frameDepth > 0) {
    void* const frame = popFrame();
    if (host->leave != nullptr) {
      host->leave(host->context, frame);
      return;
    }
  }
  writeFunctionRecord(m_module, "Exit ", m_label);
}

namespace default_trace {

void setThreshold(int level) {
  const std::lock_guard<std::mutex> lock(g_configMutex);
  g_threshold = level == kOff ? kOff : (level < 1 ? 1 : level);
  publishMasks();
}

int threshold() {
  const std::lock_guard<std::mutex> lock(g_configMutex);
  return g_threshold;
}

void enableAllModules() {
  const std::lock_guard<std::mutex> lock(g_configMutex);
  g_moduleFilter = kAllModules;
  publishMasks();
}

void enableOnlyModules(std::initializer_list<int> modules) {
  enableOnlyModules(modules.begin(), modules.size());
}

void enableOnlyModules(const int* modules, std::size_t count) {
  std::uint64_t filter = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (modules[i] >= 0) filter |= moduleBit(modules[i]);
  }
  const std::lock_guard<std::mutex> lock(g_configMutex);
  g_moduleFilter = filter;
  publishMasks();
}

void writeToStderr() { setOutput(port::kStandardError, false); }

void writeToSink(RecordSink sink, void* context) {
  if (sink == nullptr) {
    writeToStderr();
    return;
  }
  setOutput(port::kStandardError, false, sink, context);
}

void forwardTo(const HostTrace& host) {
  g_hostTrace.store(new HostTrace(host), std::memory_order_release);
}

LostRecords lostRecords() noexcept {
  LostRecords lost;
  lost.count = g_lostRecords.load(std::memory_order_acquire);
  if (lost.count > 0) lost.lastError = g_lastLossError.load(std::memory_order_relaxed);
  return lost;
}

bool writeToFile(const std::string& path, std::string& error) {
  constexpr std::string_view kCannotOpen = "cannot open trace file";
  if (path.find('\0') != std::string::npos) {
    error = shared::fileFailure(kCannotOpen, path, shared::kNulInFileName);
    return false;
  }
  int fd = -1;
  if (const int openErrno = port::openForAppend(path, fd)) {
    error = shared::fileFailure(kCannotOpen, path, openErrno);
    return false;
  }
  // The process's own stderr under another name (/dev/stderr, or the file
  // that 2> made): a second descriptor would write at an offset of its own
  // and overwrite what the host writes to stderr, or be overwritten by it.
  // Records go through the one descriptor instead.
  if (port::sameFile(fd, port::kStandardError)) {
    port::close(fd);
    setOutput(port::kStandardError, false);
    return true;
  }
  setOutput(fd, true);
  return true;
}

}  // namespace default_trace
}  // namespace vORNcommon
