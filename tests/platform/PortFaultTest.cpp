// The system calls of the default services misbehaving as real systems let
// them: interrupted, would-block, short and empty writes, a write that a full
// disk cuts short, an interrupted read, a file opened while a standard stream
// is closed. Also the one write rule that ridconv shares, on its own.
//
// This executable interposes write() and read(): once a test arms a script,
// the next call of that kind picks the descriptor, and each later call on it
// takes the script's next step before the calls go through as usual again.

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <ace/Message_Block.h>

#include "DefaultSettings.h"
#include "DefaultTrace.h"
#include "Setting.h"
#include "TestFiles.h"
#include "TraceClient.h"
#include "port/Port.h"
#include "port/TestPort.h"
#include "port/Write.h"

namespace {

// What one call does instead of its usual work.
struct Step {
  enum Kind { kInterrupted, kWouldBlock, kShort, kNothing, kFails };
  Kind kind;
  // kShort: at most this many bytes go through; kFails: the errno value.
  std::size_t value = 0;
  // Run first, e.g. to write to the file from elsewhere.
  std::function<void()> before = {};
  // A signal came with this call, as far as a WriteLimit can tell.
  bool signalled = false;
};

// One script for write(), one for read(). Only one thread calls while a
// script is armed; the mutex keeps the bookkeeping whole all the same.
struct Script {
  std::mutex mutex;
  bool armed = false;
  int fd = -1;       // picked by the first call after arming
  int fdFlags = -1;  // F_GETFD of that descriptor at that call
  std::vector<Step> steps;
  std::size_t next = 0;

  void arm(std::vector<Step> script) {
    const std::lock_guard<std::mutex> lock(mutex);
    armed = true;
    fd = -1;
    fdFlags = -1;
    steps = std::move(script);
    next = 0;
  }
  void disarm() {
    const std::lock_guard<std::mutex> lock(mutex);
    armed = false;
  }
  // The step for a call on `callFd`, if it takes one.
  std::optional<Step> take(int callFd) {
    const std::lock_guard<std::mutex> lock(mutex);
    if (!armed) return std::nullopt;
    if (fd < 0) {
      fd = callFd;
      fdFlags = ::fcntl(callFd, F_GETFD);
    }
    if (callFd != fd || next >= steps.size()) return std::nullopt;
    return steps[next++];
  }
  bool finished() {
    const std::lock_guard<std::mutex> lock(mutex);
    return next == steps.size();
  }
};

Script g_writes;
Script g_reads;
// Set by a step that a signal came with.
bool g_signalled = false;

template <typename Call>
ssize_t misbehave(Script& script, int fd, std::size_t count, Call real) {
  const std::optional<Step> step = script.take(fd);
  if (!step) return real(count);
  if (step->before) step->before();
  if (step->signalled) g_signalled = true;
  switch (step->kind) {
    case Step::kInterrupted:
      errno = EINTR;
      return -1;
    case Step::kWouldBlock:
      errno = EAGAIN;
      return -1;
    case Step::kShort:
      return real(std::min(count, step->value));
    case Step::kNothing:
      return 0;
    case Step::kFails:
      errno = static_cast<int>(step->value);
      return -1;
  }
  return -1;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) ssize_t write(int fd, const void* data,
                                                                std::size_t count) {
  using Write = ssize_t (*)(int, const void*, std::size_t);
  static const Write next = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
  return misbehave(g_writes, fd, count, [&](std::size_t n) { return next(fd, data, n); });
}

extern "C" __attribute__((visibility("default"))) ssize_t read(int fd, void* buffer,
                                                               std::size_t count) {
  using Read = ssize_t (*)(int, void*, std::size_t);
  static const Read next = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
  return misbehave(g_reads, fd, count, [&](std::size_t n) { return next(fd, buffer, n); });
}

namespace {

namespace default_trace = vORNcommon::default_trace;
namespace port = vORNcommon::port;
using vORNcommon::TRACE_ERROR;
using vORNcommon::TraceClient;

Step interrupted() { return {Step::kInterrupted}; }
Step wouldBlock() { return {Step::kWouldBlock}; }
Step shortBy(std::size_t bytes) { return {Step::kShort, bytes}; }
Step nothing() { return {Step::kNothing}; }
Step fails(int error) { return {Step::kFails, static_cast<std::size_t>(error)}; }

std::string describe(const std::vector<Step>& steps) {
  static const char* const kNames[] = {"EINTR", "EAGAIN", "short", "0", "fails"};
  std::ostringstream text;
  for (const Step& step : steps) {
    text << kNames[step.kind];
    if (step.kind == Step::kShort || step.kind == Step::kFails) text << "(" << step.value << ")";
    text << (step.signalled ? "+signal " : " ");
  }
  return text.str();
}

class PortFaultTest : public ::testing::Test {
 protected:
  void TearDown() override {
    g_writes.disarm();
    g_reads.disarm();
    g_signalled = false;
    default_trace::setThreshold(default_trace::kOff);
    default_trace::writeToStderr();
  }

  int openForAppend(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0) << path;
    return fd;
  }

  pridc_test::TempDir dir_;
};

// --- The write rule --------------------------------------------------------

TEST_F(PortFaultTest, WriteAllGoesOnUntilEveryByteIsOutOrAWriteFails) {
  const std::string data = "0123456789abcdef\n";
  const struct {
    std::vector<Step> steps;
    int result;
    std::size_t written;
  } cases[] = {
      {{interrupted(), interrupted()}, 0, data.size()},
      {{wouldBlock()}, 0, data.size()},
      {{shortBy(1), shortBy(2), interrupted(), shortBy(3), wouldBlock()}, 0, data.size()},
      // A write that takes nothing and says no more would be retried forever.
      {{nothing()}, EIO, 0},
      {{shortBy(5), nothing()}, EIO, 5},
      {{shortBy(4), fails(ENOSPC)}, ENOSPC, 4},
      {{fails(EPIPE)}, EPIPE, 0},
  };
  int index = 0;
  for (const auto& c : cases) {
    const std::string path = dir_.file("out" + std::to_string(index++));
    const int fd = openForAppend(path);
    g_writes.arm(c.steps);
    errno = EDOM;
    std::size_t written = 99;
    EXPECT_EQ(port::writeAll(fd, data.data(), data.size(), written), c.result) << describe(c.steps);
    EXPECT_EQ(errno, EDOM) << describe(c.steps);
    g_writes.disarm();
    ::close(fd);
    EXPECT_EQ(written, c.written) << describe(c.steps);
    EXPECT_EQ(pridc_test::readFile(path), data.substr(0, c.written)) << describe(c.steps);
  }
}

// The limit is asked again after every write that was cut short, so a
// signal during any of them stops the write where the limit says.
TEST_F(PortFaultTest, WriteAllAsksItsLimitBeforeEveryWrite) {
  struct AtLineEndOnceSignalled final : port::WriteLimit {
    std::size_t total(const char* data, std::size_t size, std::size_t written) noexcept override {
      if (!g_signalled) return size;
      const std::string_view rest(data + written, size - written);
      if (written == 0 || data[written - 1] == '\n') return written;
      const std::size_t lineEnd = rest.find('\n');
      return lineEnd == std::string_view::npos ? size : written + lineEnd + 1;
    }
  };
  Step shortAndSignalled = shortBy(3);
  shortAndSignalled.signalled = true;
  Step interruptedBySignal = interrupted();
  interruptedBySignal.signalled = true;
  const std::string data = "first line\nsecond line\nthird\n";
  const struct {
    std::vector<Step> steps;
    std::string out;
  } cases[] = {
      {{}, data},
      {{shortAndSignalled}, "first line\n"},
      {{shortBy(2), interruptedBySignal}, "first line\n"},
      {{shortBy(11), shortBy(1), interruptedBySignal}, "first line\nsecond line\n"},
      {{interruptedBySignal}, ""},
  };
  int index = 0;
  for (const auto& c : cases) {
    const std::string path = dir_.file("out" + std::to_string(index++));
    const int fd = openForAppend(path);
    g_signalled = false;
    g_writes.arm(c.steps);
    AtLineEndOnceSignalled limit;
    std::size_t written = 0;
    EXPECT_EQ(port::writeAll(fd, data.data(), data.size(), written, &limit), 0);
    g_writes.disarm();
    ::close(fd);
    EXPECT_EQ(written, c.out.size()) << describe(c.steps);
    EXPECT_EQ(pridc_test::readFile(path), c.out) << describe(c.steps);
  }
}

// --- Trace records: whole or not at all ------------------------------------

TraceClient& client() { return *TraceClient::Instance(); }

void trace(const std::string& body) {
  auto* block = new ACE_Message_Block(body.size());
  block->copy(body.data(), body.size());
  client().trace(TRACE_ERROR, 1, block);
}

// The bodies of the records in `text`, and any line that is not a record.
std::vector<std::string> bodiesOf(const std::string& text) {
  static const std::regex kRecord(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z L5 M1 T\d+ (.*))");
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::smatch match;
    found.push_back(std::regex_match(line, match, kRecord) ? match[1].str() : "?" + line);
  }
  EXPECT_TRUE(text.empty() || text.back() == '\n') << "ends mid-line";
  return found;
}

unsigned long long lostSoFar() { return default_trace::lostRecords().count; }

// Standard error on the write end of a pipe, for as long as the object lives
// or until restore().
class StderrOnPipe {
 public:
  StderrOnPipe() {
    int ends[2];
    if (::pipe(ends) != 0) return;
    readEnd_ = ends[0];
    saved_ = ::dup(STDERR_FILENO);
    ::dup2(ends[1], STDERR_FILENO);
    ::close(ends[1]);
  }
  ~StderrOnPipe() {
    restore();
    if (readEnd_ >= 0) ::close(readEnd_);
  }
  StderrOnPipe(const StderrOnPipe&) = delete;
  StderrOnPipe& operator=(const StderrOnPipe&) = delete;

  [[nodiscard]] bool ok() const { return saved_ >= 0; }

  // Puts standard error back, which closes the pipe's last write end.
  void restore() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }

  // What one read takes from the pipe (all that was written, when it fits
  // the pipe's buffer); call it after restore(), or it may wait.
  [[nodiscard]] std::string read() const {
    char buffer[4096];
    const ssize_t count = ::read(readEnd_, buffer, sizeof buffer);
    return count > 0 ? std::string(buffer, static_cast<std::size_t>(count)) : std::string();
  }

 private:
  int readEnd_ = -1;
  int saved_ = -1;
};

// A full disk takes the first part of a record and then refuses the rest:
// the part is taken back, the record counted as lost, and the next record
// starts where the lost one did, in a file appended to as in a redirected
// stderr, which is written at its descriptor's offset.
TEST_F(PortFaultTest, ARecordCutShortIsTakenBackFromTheFile) {
  for (const bool toStderr : {false, true}) {
    const std::string path = dir_.file(toStderr ? "stderr.log" : "trace.log");
    std::optional<test_port::StderrRedirect> redirect;
    std::string error;
    if (toStderr) {
      redirect.emplace(path);
      default_trace::writeToStderr();
    } else {
      ASSERT_TRUE(default_trace::writeToFile(path, error)) << error;
    }
    default_trace::setThreshold(TRACE_ERROR);
    trace("before");
    for (const std::vector<Step>& steps :
         {std::vector<Step>{shortBy(10), fails(ENOSPC)},
          std::vector<Step>{shortBy(1), interrupted(), shortBy(20), fails(ENOSPC)}}) {
      const unsigned long long lost = lostSoFar();
      g_writes.arm(steps);
      trace("cut short");
      EXPECT_TRUE(g_writes.finished()) << describe(steps);
      g_writes.disarm();
      EXPECT_EQ(lostSoFar(), lost + 1) << describe(steps);
      EXPECT_EQ(default_trace::lostRecords().lastError, ENOSPC);
    }
    trace("after");
    redirect.reset();
    EXPECT_EQ(bodiesOf(pridc_test::readFile(path)), (std::vector<std::string>{"before", "after"}))
        << (toStderr ? "stderr" : "trace file");
    default_trace::writeToStderr();
  }
}

// Where the part cannot be taken back, because something else was written
// to the file after it or the destination is a pipe, the next record starts
// on a line of its own rather than glued to the part.
TEST_F(PortFaultTest, APartThatCannotBeTakenBackEndsBeforeTheNextRecord) {
  const std::string path = dir_.file("trace.log");
  std::string error;
  ASSERT_TRUE(default_trace::writeToFile(path, error)) << error;
  default_trace::setThreshold(TRACE_ERROR);
  trace("before");
  Step appendedMeanwhile = fails(ENOSPC);
  appendedMeanwhile.before = [&] {
    const int other = openForAppend(path);
    ASSERT_EQ(::write(other, "another writer\n", 15), 15);
    ::close(other);
  };
  g_writes.arm({shortBy(10), appendedMeanwhile});
  trace("cut short");
  g_writes.disarm();
  trace("after");
  const std::vector<std::string> file = bodiesOf(pridc_test::readFile(path));
  ASSERT_EQ(file.size(), 4u) << ::testing::PrintToString(file);
  EXPECT_EQ(file[0], "before");
  EXPECT_EQ(file[1].substr(file[1].size() - 14), "another writer") << "another's line taken";
  EXPECT_EQ(file[2], "?") << "the part ended by a line end of its own";
  EXPECT_EQ(file[3], "after");

  // Standard error on a pipe.
  StderrOnPipe stderrPipe;
  ASSERT_TRUE(stderrPipe.ok());
  default_trace::writeToStderr();
  g_writes.arm({shortBy(12), fails(EIO)});
  trace("cut short");
  g_writes.disarm();
  trace("after");
  stderrPipe.restore();
  const std::vector<std::string> piped = bodiesOf(stderrPipe.read());
  ASSERT_EQ(piped.size(), 2u) << ::testing::PrintToString(piped);
  EXPECT_EQ(piped[0].size(), 13u) << "the part as it was written";
  EXPECT_EQ(piped[1], "after");
}

// The line end owed to a destination that holds a part is that
// destination's: after a switch, the next one starts with its first record,
// not with an empty line.
TEST_F(PortFaultTest, APartLeftBehindDoesNotFollowASwitchOfDestination) {
  {
    StderrOnPipe stderrPipe;
    ASSERT_TRUE(stderrPipe.ok());
    default_trace::writeToStderr();
    default_trace::setThreshold(TRACE_ERROR);
    g_writes.arm({shortBy(12), fails(EIO)});
    trace("cut short");
    g_writes.disarm();
  }

  const std::string path = dir_.file("next.log");
  std::string error;
  ASSERT_TRUE(default_trace::writeToFile(path, error)) << error;
  trace("first");
  const std::string text = pridc_test::readFile(path);
  EXPECT_EQ(bodiesOf(text), std::vector<std::string>{"first"});
  EXPECT_NE(text.front(), '\n') << "the pipe's line end written to the next destination";
}

// Under a file-size limit the record that would cross it is dropped and
// counted, and the process lives on: the service must not rely on SIGXFSZ
// being ignored, which is its host's choice. Appending to a file and writing
// at a descriptor's offset (a redirected stderr) land differently.
TEST_F(PortFaultTest, ARecordOverTheFileSizeLimitIsDroppedWithoutASignal) {
  constexpr rlim_t kLimit = 2000;
  for (const bool toStderr : {false, true}) {
    const std::string path = dir_.file(toStderr ? "stderr.log" : "trace.log");
    EXPECT_EXIT(
        {
          ASSERT_NE(::signal(SIGXFSZ, SIG_DFL), SIG_ERR);
          std::optional<test_port::StderrRedirect> redirect;
          std::string error;
          if (toStderr) {
            redirect.emplace(path);
            default_trace::writeToStderr();
          } else if (!default_trace::writeToFile(path, error)) {
            (void)std::fprintf(stdout, "%s\n", error.c_str());
            std::_Exit(2);
          }
          rlimit limit{};
          ::getrlimit(RLIMIT_FSIZE, &limit);
          limit.rlim_cur = kLimit;
          ::setrlimit(RLIMIT_FSIZE, &limit);
          default_trace::setThreshold(TRACE_ERROR);
          for (int i = 0; i < 100; ++i) trace("record " + std::to_string(i));
          const default_trace::LostRecords lost = default_trace::lostRecords();
          std::_Exit(lost.count > 0 && lost.lastError == EFBIG ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "")
        << (toStderr ? "stderr" : "trace file");
    const std::string text = pridc_test::readFile(path);
    EXPECT_LE(text.size(), kLimit);
    EXPECT_GT(text.size(), kLimit - 100) << "records that fit were dropped";
    const std::vector<std::string> bodies = bodiesOf(text);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      EXPECT_EQ(bodies[i], "record " + std::to_string(i));
    }
  }
}

// A limit of exactly N records keeps all N and drops the next; a record
// owed a line end of its own (a part before it could not be taken back)
// needs room for that newline too, or the write that crosses the limit by
// that one byte would raise SIGXFSZ.
TEST_F(PortFaultTest, TheFileSizeLimitCountsEveryByteOfARecord) {
  const std::string probe = dir_.file("probe.log");
  const std::string path = dir_.file("trace.log");
  EXPECT_EXIT(
      {
        ASSERT_NE(::signal(SIGXFSZ, SIG_DFL), SIG_ERR);
        std::string error;
        if (!default_trace::writeToFile(probe, error)) std::_Exit(2);
        default_trace::setThreshold(TRACE_ERROR);
        trace("record 0");  // every record of this thread as long as this one
        const auto recordSize = static_cast<rlim_t>(pridc_test::readFile(probe).size());
        if (!default_trace::writeToFile(path, error)) std::_Exit(2);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 3 * recordSize;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const unsigned long long lostBefore = lostSoFar();
        for (int i = 0; i < 4; ++i) trace("record " + std::to_string(i));
        if (lostSoFar() != lostBefore + 1) std::_Exit(3);
        if (bodiesOf(pridc_test::readFile(path)).size() != 3) std::_Exit(4);

        // A part that stays (another writer came after it), then a limit
        // with room for the next record but not for the newline before it.
        limit.rlim_cur = RLIM_INFINITY;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Step appendedMeanwhile = fails(ENOSPC);
        appendedMeanwhile.before = [&] {
          const int other = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
          (void)!::write(other, "x\n", 2);
          ::close(other);
        };
        g_writes.arm({shortBy(5), appendedMeanwhile});
        trace("record 4");
        g_writes.disarm();
        limit.rlim_cur = static_cast<rlim_t>(pridc_test::readFile(path).size()) + recordSize;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        trace("record 5");
        std::_Exit(default_trace::lostRecords().lastError == EFBIG ? 0 : 5);
      },
      ::testing::ExitedWithCode(0), "");
}

// Each call of the seam and of the write rule leaves errno as it found it,
// also when a write is retried, waited for, cut short and taken back, or
// fails: a caller that traces before it reports errno reports its own.
TEST_F(PortFaultTest, TheWriteRuleAndTheSeamLeaveErrnoAlone) {
  const std::string path = dir_.file("trace.log");
  const int fd = openForAppend(path);
  std::size_t written = 0;
  errno = EDOM;
  g_writes.arm({interrupted(), wouldBlock(), shortBy(1), fails(ENOSPC)});
  EXPECT_EQ(port::writeAll(fd, "abc\n", 4, written), ENOSPC);
  g_writes.disarm();
  EXPECT_EQ(errno, EDOM) << "writeAll";
  bool midLine = false;
  g_writes.arm({shortBy(2), fails(EIO)});
  EXPECT_EQ(port::writeLine(fd, "abc\n", 4, midLine), EIO);
  g_writes.disarm();
  EXPECT_EQ(errno, EDOM) << "writeLine, taking the part back";
  EXPECT_EQ(port::checkFileSizeLimit(fd, 4), 0);
  EXPECT_EQ(errno, EDOM) << "checkFileSizeLimit";
  EXPECT_FALSE(port::sameFile(fd, -1));
  EXPECT_EQ(errno, EDOM) << "sameFile on a descriptor that is not open";
  EXPECT_FALSE(port::takeBack(STDIN_FILENO, 1));
  EXPECT_EQ(errno, EDOM) << "takeBack on what is no regular file";
  ::close(fd);
}

// --- Reads and where descriptors land --------------------------------------

TEST_F(PortFaultTest, ASettingsFileIsReadWholeThroughInterruptedAndShortReads) {
  const std::string path =
      dir_.write("settings.xml", "<vorn><eam><dn_separator>;</dn_separator></eam></vorn>");
  g_reads.arm({interrupted(), shortBy(7), interrupted(), shortBy(1)});
  std::string error;
  EXPECT_TRUE(vORNSetting::default_settings::loadFile(path, error)) << error;
  EXPECT_TRUE(g_reads.finished());
  g_reads.disarm();
  std::string value;
  EXPECT_EQ(vORNSetting::Setting::instance()->getParamValue("/vorn/eam/dn_separator", value), 0);
  EXPECT_EQ(value, ";");
  vORNSetting::default_settings::unload();
}

// A file the services open never takes the place of a closed standard
// stream, and is not inherited by a program the host starts.
TEST_F(PortFaultTest, FilesLandAboveTheStandardDescriptorsAndAreNotInherited) {
  const std::string settings = dir_.write("settings.xml", "<vorn/>");
  for (const int closed : {-1, 0, 1, 2}) {
    const std::string tracePath = dir_.file("trace" + std::to_string(closed) + ".log");
    const auto open = [&] {
      std::string error;
      g_writes.arm({});
      EXPECT_TRUE(default_trace::writeToFile(tracePath, error)) << error;
      default_trace::setThreshold(TRACE_ERROR);
      trace("landed");
      default_trace::setThreshold(default_trace::kOff);
      g_writes.disarm();
      g_reads.arm({});
      EXPECT_TRUE(vORNSetting::default_settings::loadFile(settings, error)) << error;
      g_reads.disarm();
    };
    if (closed < 0) {
      open();
    } else {
      EXPECT_TRUE(test_port::staysClosedDuring(closed, open)) << "descriptor " << closed;
    }
    for (Script* script : {&g_writes, &g_reads}) {
      const char* what = script == &g_writes ? "trace file" : "settings file";
      EXPECT_GT(script->fd, 2) << what << " with descriptor " << closed << " closed";
      EXPECT_NE(script->fdFlags & FD_CLOEXEC, 0)
          << what << " with descriptor " << closed << " closed";
    }
    default_trace::writeToStderr();
    vORNSetting::default_settings::unload();
  }
}

}  // namespace
