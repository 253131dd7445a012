// ridconv in real pipelines and careless hands: standard streams that are
// full, pipes closed at either end, a producer that sends a line at a time,
// non-blocking descriptors and a signal in the middle of the output. (Streams
// left closed are in ClosedStreamTest.cpp, which runs everywhere.)
//
// POSIX only: these need pipes, descriptors left closed, O_NONBLOCK and
// signals, which a Windows process does not have in this form.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "RunRidconv.h"

extern char** environ;

namespace ridconv_test {
namespace {

// A ridconv that stops reading must not kill the test with SIGPIPE: a
// write to its closed stdin fails with EPIPE instead.
const bool kSigpipeIgnored = ::signal(SIGPIPE, SIG_IGN) != SIG_ERR;

// Long enough for a loaded machine; only a ridconv that never answers waits
// this long.
constexpr int kPatienceMs = 30000;

constexpr int kClosed = -1;

// How a child ended.
struct Ending {
  int status = -1;  // exit status, -1 when killed by a signal
  int signal = 0;   // the signal that killed it
};

void PrintTo(const Ending& ending, std::ostream* os) {
  *os << "{status " << ending.status << ", signal " << ending.signal << "}";
}

bool operator==(const Ending& a, const Ending& b) {
  return a.status == b.status && a.signal == b.signal;
}

Ending exited(int status) { return {status, 0}; }
Ending killedBy(int signal) { return {-1, signal}; }

// A pipe whose ends are not inherited, unless handed to the child as one of
// its standard streams.
struct Pipe {
  int read = -1;
  int write = -1;

  Pipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category());
    read = ends[0];
    write = ends[1];
  }
  ~Pipe() {
    closeRead();
    closeWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  void closeRead() {
    if (read >= 0) ::close(read);
    read = -1;
  }
  void closeWrite() {
    if (write >= 0) ::close(write);
    write = -1;
  }
};

int openFile(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), path);
  return fd;
}

// How a child starts besides its standard streams.
struct Start {
  // Signals set to be ignored, as nohup or a shell's background job do.
  std::vector<int> ignored;
  // RLIMIT_FSIZE, as `ulimit -f` sets it (in bytes here).
  std::optional<rlim_t> fileSizeLimit;
  // System calls that misbehave (SystemCallFaults.cpp), or none.
  std::string systemCallFaults;
};

// ridconv started in `dir` with `streams` as its stdin, stdout and stderr
// (kClosed: left closed).
class Child {
 public:
  Child(const TempDir& dir, const std::vector<std::string>& args, std::array<int, 3> streams,
        const Start& start = {}) {
    std::vector<std::string> argv = {"ridconv"};
    for (std::string arg : args) {
      const std::size_t at = arg.find("@DIR@");
      if (at != std::string::npos) arg.replace(at, 5, dir.path());
      argv.push_back(arg);
    }
    std::vector<char*> argp;
    for (std::string& arg : argv) argp.push_back(arg.data());
    argp.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
      environment.emplace_back(*variable);
    }
    if (!start.systemCallFaults.empty()) {
      environment.push_back(std::string("LD_PRELOAD=") + RIDCONV_SYSTEM_CALL_FAULTS);
      environment.push_back("PRIDC_SYSTEM_CALL_FAULTS=" + start.systemCallFaults);
    }
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    const char* const workDir = dir.path().c_str();

    pid_ = ::fork();
    if (pid_ < 0) throw std::system_error(errno, std::generic_category(), "fork");
    if (pid_ == 0) {
      // Nothing but async-signal-safe calls until exec. The signals as a
      // shell leaves them, whatever this test process does with them:
      // default actions, none blocked, unless `start` says otherwise.
      struct sigaction action {};
      sigemptyset(&action.sa_mask);
      action.sa_handler = SIG_DFL;
      for (const int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) {
        ::sigaction(signal, &action, nullptr);
      }
      action.sa_handler = SIG_IGN;
      for (const int signal : start.ignored) ::sigaction(signal, &action, nullptr);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      if (start.fileSizeLimit) {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = *start.fileSizeLimit;
        ::setrlimit(RLIMIT_FSIZE, &limit);
      }
      for (int fd = 0; fd < 3; ++fd) {
        const int stream = streams[static_cast<std::size_t>(fd)];
        if (stream == kClosed) {
          ::close(fd);
        } else {
          ::dup2(stream, fd);
        }
      }
      if (::chdir(workDir) == 0) ::execve(RIDCONV_BINARY, argp.data(), envp.data());
      ::_exit(127);
    }
  }

  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      // Reaped here rather than by wait(), which throws: a destructor may not.
      while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  void signal(int number) { ::kill(pid_, number); }

  // Waits until `number`, sent to the child, has reached it: it is no longer
  // pending. Returns false when the patience runs out first.
  bool delivered(int number) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    const unsigned long long bit = 1ULL << (number - 1);
    while (std::chrono::steady_clock::now() < deadline) {
      std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
      unsigned long long pending = 0;
      for (std::string line; std::getline(status, line);) {
        if (line.rfind("ShdPnd:", 0) == 0 || line.rfind("SigPnd:", 0) == 0) {
          pending |= std::stoull(line.substr(7), nullptr, 16);
        }
      }
      if ((pending & bit) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  Ending wait() {
    long peakResidentKib = 0;
    return wait(peakResidentKib);
  }

  // As wait(), and sets `peakResidentKib` to the child's largest resident
  // set.
  Ending wait(long& peakResidentKib) {
    int wstatus = 0;
    rusage usage{};
    while (::wait4(pid_, &wstatus, 0, &usage) < 0) {
      if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "wait4");
    }
    pid_ = -1;
    peakResidentKib = usage.ru_maxrss;
    return endingOf(wstatus);
  }

  // The child's ending, or nothing when it is still running after `ms`.
  std::optional<Ending> waitWithin(int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      int wstatus = 0;
      const pid_t ended = ::waitpid(pid_, &wstatus, WNOHANG);
      if (ended == pid_) {
        pid_ = -1;
        return endingOf(wstatus);
      }
      if (ended < 0 && errno != EINTR) {
        throw std::system_error(errno, std::generic_category(), "waitpid");
      }
      if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

 private:
  static Ending endingOf(int wstatus) {
    if (WIFSIGNALED(wstatus)) return killedBy(WTERMSIG(wstatus));
    return exited(WEXITSTATUS(wstatus));
  }

  pid_t pid_ = -1;
};

// Reads `fd` until `text` holds `lineCount` more newlines, the end of the
// input, or the patience runs out.
void readLines(int fd, std::string& text, std::size_t lineCount) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
  std::size_t seen = 0;
  char buffer[65536];
  while (seen < lineCount && std::chrono::steady_clock::now() < deadline) {
    pollfd readable{fd, POLLIN, 0};
    if (::poll(&readable, 1, 100) <= 0) continue;
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (count <= 0) return;
    for (ssize_t i = 0; i < count; ++i) seen += buffer[i] == '\n';
    text.append(buffer, static_cast<std::size_t>(count));
  }
}

// Reads `fd` to its end (or until the patience runs out).
std::string readToEnd(int fd) {
  std::string text;
  readLines(fd, text, static_cast<std::size_t>(-1));
  return text;
}

// Waits until the pipe that `fd` reads holds all it can: its writer is then
// blocked in a write, or about to be. Small writes leave the end of each page
// of the pipe unused: for those, `slack` is how much less counts as full.
bool waitUntilFull(int fd, int slack = 0) {
  const int capacity = ::fcntl(fd, F_GETPIPE_SZ) - slack;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
  while (std::chrono::steady_clock::now() < deadline) {
    int held = 0;
    if (::ioctl(fd, FIONREAD, &held) == 0 && held >= capacity) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// "n\n" for n = 2 ... count + 1, and what devid2fdn makes of them.
struct Numbers {
  std::string input;
  std::string output;
};
Numbers numbers(std::size_t count) {
  Numbers made;
  for (std::size_t n = 2; n < count + 2; ++n) {
    made.input += std::to_string(n) + "\n";
    made.output += "NE=" + std::to_string(n) + "\n";
  }
  return made;
}

// The batch on its worker threads, and on one thread as with tracing on.
const std::vector<std::string> kParallel = {"devid2fdn"};
const std::vector<std::string> kSerial = {"--trace", "5", "--trace-file", "@DIR@/trace.log",
                                          "devid2fdn"};

// --- Writes that fail ----------------------------------------------------

struct FullCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
};
void PrintTo(const FullCase& c, std::ostream* os) { *os << c.name; }

class RidconvFullDisk : public ::testing::TestWithParam<FullCase> {};

TEST_P(RidconvFullDisk, IsAnErrorWithAMessage) {
  PRIDC_FULL_DEVICE_OR_SKIP(full);
  const FullCase& c = GetParam();
  TempDir dir;
  const int in = openFile(dir.write("in", c.input), O_RDONLY);
  const int out = openFile(full, O_WRONLY);
  const int err = openFile(dir.file("err"), O_WRONLY | O_CREAT | O_TRUNC);
  Child child(dir, c.args, {in, out, err});
  const Ending ending = child.wait();
  for (const int fd : {in, out, err}) ::close(fd);
  EXPECT_EQ(ending, exited(1));
  EXPECT_EQ(readFile(dir.file("err")),
            "ridconv: cannot write standard output: No space left on device\n");
}

INSTANTIATE_TEST_SUITE_P(Stdout, RidconvFullDisk,
                         ::testing::Values(FullCase{"Help", {"--help"}, ""},
                                           FullCase{"CommandHelp", {"devid2fdn", "--help"}, ""},
                                           FullCase{"Version", {"--version"}, ""},
                                           FullCase{"Params", {"params"}, ""},
                                           FullCase{"Values", {"devid2fdn", "42"}, ""},
                                           FullCase{"Batch", {"devid2fdn"}, "42\n"},
                                           FullCase{"SerialBatch", kSerial, "42\n"}),
                         [](const ::testing::TestParamInfo<FullCase>& instance) {
                           return instance.param.name;
                         });

// Tracing never fails its caller, but the records it could not write are
// counted and reported once at the end, with the reason.
TEST(RidconvTraceLoss, IsReportedOnceAtTheEnd) {
  PRIDC_FULL_DEVICE_OR_SKIP(full);
  TempDir dir;
  const Result toFile =
      runRidconv(dir, {"--trace", "1", "--trace-file", full, "devid2fdn"}, "42\n1\n");
  EXPECT_EQ(toFile.status, 1);
  EXPECT_EQ(toFile.out, "NE=42\nOS=1\n");
  EXPECT_TRUE(std::regex_match(
      toFile.err, std::regex("ridconv: [1-9][0-9]* trace records lost: No space left on device\n")))
      << toFile.err;

  // To a stderr that cannot take them: the report is lost too, the status
  // still says so.
  const int in = openFile(dir.write("in", ""), O_RDONLY);
  const int out = openFile(dir.file("out"), O_WRONLY | O_CREAT | O_TRUNC);
  const int err = openFile(full, O_WRONLY);
  Child child(dir, {"--trace", "1", "devid2fdn", "42"}, {in, out, err});
  EXPECT_EQ(child.wait(), exited(1));
  for (const int fd : {in, out, err}) ::close(fd);
  EXPECT_EQ(readFile(dir.file("out")), "NE=42\n");
}

// Under a file-size limit (ulimit -f), writing past it fails as a full disk
// does instead of killing ridconv with SIGXFSZ: stdout ends on the last whole
// result it could take, and trace records that would cross the limit are
// dropped and counted.
// Not at a line end of the results below, so the write that reaches it
// takes part of a line.
constexpr rlim_t kFileSizeLimit = 64 * 1024 + 3;

class RidconvFileSizeLimit : public ::testing::TestWithParam<std::vector<std::string>> {
 protected:
  TempDir dir_;
};

TEST_P(RidconvFileSizeLimit, StdoutPastItIsAWriteFailure) {
  const Numbers batch = numbers(100000);
  ASSERT_NE(batch.output[kFileSizeLimit - 1], '\n');
  const int in = openFile(dir_.write("in", batch.input), O_RDONLY);
  const int out = openFile(dir_.file("out"), O_WRONLY | O_CREAT | O_TRUNC);
  const int err = openFile(dir_.file("err"), O_WRONLY | O_CREAT | O_TRUNC);
  Child child(dir_, GetParam(), {in, out, err}, {{}, kFileSizeLimit, {}});
  const Ending ending = child.wait();
  for (const int fd : {in, out, err}) ::close(fd);
  EXPECT_EQ(ending, exited(1));
  EXPECT_EQ(readFile(dir_.file("err")), "ridconv: cannot write standard output: File too large\n");
  const std::string results = readFile(dir_.file("out"));
  ASSERT_GT(results.size(), kFileSizeLimit - 16);
  EXPECT_LE(results.size(), kFileSizeLimit);
  EXPECT_EQ(results.back(), '\n') << "ends mid-line";
  EXPECT_TRUE(batch.output.compare(0, results.size(), results) == 0) << "not the results in order";
}

TEST(RidconvFileSizeLimitOnTrace, RecordsPastItAreDroppedAndCounted) {
  TempDir dir_;
  // Each DN gives a few records at level 1, which pass it through.
  std::string dns;
  for (int n = 0; n < 3000; ++n) dns += "NE=" + std::to_string(n) + "\n";
  const int in = openFile(dir_.write("in", dns), O_RDONLY);
  const int out = openFile(dir_.file("out"), O_WRONLY | O_CREAT | O_TRUNC);
  const int err = openFile(dir_.file("err"), O_WRONLY | O_CREAT | O_TRUNC);
  Child child(dir_, {"--trace", "1", "--trace-file", "@DIR@/trace.log", "resdn2fdn"},
              {in, out, err}, {{}, kFileSizeLimit, {}});
  const Ending ending = child.wait();
  for (const int fd : {in, out, err}) ::close(fd);
  EXPECT_EQ(ending, exited(1));
  EXPECT_TRUE(readFile(dir_.file("out")) == dns) << "results lost";
  const std::string errText = readFile(dir_.file("err"));
  EXPECT_TRUE(std::regex_match(
      errText, std::regex("ridconv: [1-9][0-9]* trace records lost: File too large\n")))
      << errText;
  const std::string trace = readFile(dir_.file("trace.log"));
  EXPECT_GT(trace.size(), kFileSizeLimit - 200);
  EXPECT_LE(trace.size(), kFileSizeLimit);
  const std::regex record(R"(\d{4}-\d\d-\d\dT\S+ L\d M1 T\d+ .*)");
  for (const std::string& line : lines(trace)) {
    EXPECT_TRUE(std::regex_match(line, record)) << "not a whole record: " << line;
  }
  EXPECT_EQ(trace.back(), '\n');
}

INSTANTIATE_TEST_SUITE_P(Batch, RidconvFileSizeLimit, ::testing::Values(kParallel, kSerial),
                         [](const ::testing::TestParamInfo<std::vector<std::string>>& instance) {
                           return instance.index == 0 ? "Parallel" : "Serial";
                         });

// --- Memory ---------------------------------------------------------------

// Reading outpaces converting, so only the bound on the chunks in flight
// keeps a large input out of memory: ridconv's peak resident set is about the
// same for 8 MB of input, already many more chunks than may be in flight,
// and for 64 MB. Compared with each other rather than with a figure, so that
// what a sanitizer adds counts on both sides.
TEST(RidconvBatchMemory, StaysBoundedWhateverTheInputSize) {
  TempDir dir;
  const std::string line = "4294967295\n";
  const auto peakFor = [&](std::size_t megabytes) {
    const std::size_t lineCount = (megabytes << 20) / line.size();
    {
      std::string block;
      for (int i = 0; i < 1000; ++i) block += line;
      std::ofstream input(dir.file("in"), std::ios::binary | std::ios::trunc);
      for (std::size_t written = 0; written < lineCount; written += 1000) input << block;
    }
    const int in = openFile(dir.file("in"), O_RDONLY);
    const int out = openFile(dir.file("out"), O_WRONLY | O_CREAT | O_TRUNC);
    Child child(dir, kParallel, {in, out, STDERR_FILENO});
    long peakKib = 0;
    const Ending ending = child.wait(peakKib);
    EXPECT_EQ(ending, exited(0));
    EXPECT_EQ(::lseek(out, 0, SEEK_END), static_cast<off_t>((lineCount + 999) / 1000 * 1000 * 6))
        << "not one \"NE=-1\" for each line";
    for (const int fd : {in, out}) ::close(fd);
    return peakKib;
  };
  const long small = peakFor(8);
  const long large = peakFor(64);
  EXPECT_LT(large - small, 16 * 1024)
      << "peak resident set " << small << " KiB for 8 MB, " << large << " KiB for 64 MB";
}

// --- Pipes ----------------------------------------------------------------

class RidconvPipes : public ::testing::TestWithParam<std::vector<std::string>> {
 protected:
  TempDir dir_;
};

// Nobody reads stderr any more: the messages are dropped, and every result
// still reaches stdout.
TEST_P(RidconvPipes, ClosedStderrKeepsTheResults) {
  std::string input;
  std::string expected;
  for (int n = 0; n < 100000; ++n) {
    input += n % 3 == 0 ? "bad\n" : std::to_string(n + 2) + "\n";
    expected += n % 3 == 0 ? "\n" : "NE=" + std::to_string(n + 2) + "\n";
  }
  const int in = openFile(dir_.write("in", input), O_RDONLY);
  const int out = openFile(dir_.file("out"), O_WRONLY | O_CREAT | O_TRUNC);
  Pipe err;
  err.closeRead();
  Child child(dir_, GetParam(), {in, out, err.write});
  err.closeWrite();
  EXPECT_EQ(child.wait(), exited(1));
  ::close(in);
  ::close(out);
  EXPECT_TRUE(readFile(dir_.file("out")) == expected) << "results lost";
}

// Nobody reads stdout any more: ridconv ends as filters end, quietly.
TEST_P(RidconvPipes, ClosedStdoutEndsQuietly) {
  const int in = openFile(dir_.write("in", numbers(200000).input), O_RDONLY);
  Pipe out;
  out.closeRead();
  const int err = openFile(dir_.file("err"), O_WRONLY | O_CREAT | O_TRUNC);
  Child child(dir_, GetParam(), {in, out.write, err});
  out.closeWrite();
  EXPECT_EQ(child.wait(), killedBy(SIGPIPE));
  ::close(in);
  ::close(err);
  EXPECT_EQ(readFile(dir_.file("err")), "");
}

// A producer that sends one line and waits for its result before the next:
// ridconv writes each result before it waits for more input.
TEST_P(RidconvPipes, WritesEachResultBeforeWaiting) {
  Pipe in;
  Pipe out;
  const int err = openFile(dir_.file("err"), O_WRONLY | O_CREAT | O_TRUNC);
  Child child(dir_, GetParam(), {in.read, out.write, err});
  in.closeRead();
  out.closeWrite();

  std::string results;
  for (const std::string piece : {"42\n", "4", "3\n", "bad\n", "1\n"}) {
    ASSERT_EQ(::write(in.write, piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
    if (piece.back() == '\n') readLines(out.read, results, 1);
  }
  EXPECT_EQ(results, "NE=42\nNE=43\n\nOS=1\n");
  in.closeWrite();
  EXPECT_EQ(readToEnd(out.read), "");
  EXPECT_EQ(child.wait(), exited(1));
  ::close(err);
  EXPECT_EQ(readFile(dir_.file("err")), "ridconv: line 3: not a device ID: 'bad'\n");
}

// Descriptors the parent made non-blocking: ridconv waits until they are
// ready instead of failing, and loses nothing; also when a wait is cut short
// (EINTR from poll, while its output is full) or input that poll announced
// is gone by the read (EAGAIN): ridconv waits again and reads on.
void expectNonBlockingDescriptorsLoseNothing(const TempDir& dir_,
                                             const std::vector<std::string>& args,
                                             const std::string& systemCallFaults) {
  // Every 50th line fails: more messages than a pipe holds.
  std::string input;
  std::string expected;
  std::string messages;
  for (int n = 1; n <= 200000; ++n) {
    const bool bad = n % 50 == 0;
    input += bad ? "x\n" : std::to_string(n + 1) + "\n";
    expected += bad ? "\n" : "NE=" + std::to_string(n + 1) + "\n";
    if (bad) messages += "ridconv: line " + std::to_string(n) + ": not a device ID: 'x'\n";
  }
  Pipe in;
  Pipe out;
  Pipe err;
  for (const int fd : {in.read, out.write, err.write}) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  Start start;
  start.systemCallFaults = systemCallFaults;
  Child child(dir_, args, {in.read, out.write, err.write}, start);
  in.closeRead();
  out.closeWrite();
  err.closeWrite();

  // Its stdin is empty when it starts; its stdout and stderr fill before
  // they are read.
  std::thread producer([&] {
    std::string_view rest = input;
    while (!rest.empty()) {
      const ssize_t written =
          ::write(in.write, rest.data(), std::min<std::size_t>(rest.size(), 4096));
      if (written <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(written));
    }
    in.closeWrite();
  });
  std::string reported;
  std::thread errReader([&] {
    waitUntilFull(err.read, ::fcntl(err.read, F_GETPIPE_SZ) / 16);
    reported = readToEnd(err.read);
  });
  waitUntilFull(out.read);
  const std::string results = readToEnd(out.read);
  producer.join();
  errReader.join();
  EXPECT_EQ(child.wait(), exited(1)) << systemCallFaults;
  EXPECT_TRUE(results == expected) << "output differs " << systemCallFaults;
  EXPECT_TRUE(reported == messages) << "messages differ " << systemCallFaults;
}

TEST_P(RidconvPipes, WaitsOnNonBlockingDescriptors) {
  expectNonBlockingDescriptorsLoseNothing(dir_, GetParam(), "");
}

TEST_P(RidconvPipes, WaitsAgainAfterAnInterruptedWaitOrAStaleReadiness) {
  expectNonBlockingDescriptorsLoseNothing(dir_, GetParam(), "poll-eintr read-eagain");
}

// Reading stdin fails after some lines: their results are written all the
// same, the failure is reported and the exit status says so. A socket whose
// other end closed with data unread fails the next read with ECONNRESET.
TEST_P(RidconvPipes, AReadFailureKeepsTheResultsBeforeIt) {
  int ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  ASSERT_EQ(::write(ends[0], "42\n1\n", 5), 5);
  ASSERT_EQ(::write(ends[1], "x", 1), 1);
  ::close(ends[0]);
  const int out = openFile(dir_.file("out"), O_WRONLY | O_CREAT | O_TRUNC);
  const int err = openFile(dir_.file("err"), O_WRONLY | O_CREAT | O_TRUNC);
  Child child(dir_, GetParam(), {ends[1], out, err});
  ::close(ends[1]);
  EXPECT_EQ(child.wait(), exited(1));
  ::close(out);
  ::close(err);
  EXPECT_EQ(readFile(dir_.file("out")), "NE=42\nOS=1\n");
  EXPECT_EQ(readFile(dir_.file("err")),
            "ridconv: cannot read standard input: Connection reset by peer\n");
}

INSTANTIATE_TEST_SUITE_P(Batch, RidconvPipes, ::testing::Values(kParallel, kSerial),
                         [](const ::testing::TestParamInfo<std::vector<std::string>>& instance) {
                           return instance.index == 0 ? "Parallel" : "Serial";
                         });

// --- Failures of the process ------------------------------------------------

// A parallel batch of `batch` from a file into files, with `faults` preloaded
// (SystemCallFaults.cpp): how it ended, or nothing when it hangs, and what it
// wrote.
struct FaultedRun {
  std::optional<Ending> ending;
  std::string out;
  std::string err;
};
FaultedRun runBatchWithFaults(const Numbers& batch, const std::string& faults) {
  TempDir dir;
  const int in = openFile(dir.write("in", batch.input), O_RDONLY);
  const int out = openFile(dir.file("out"), O_WRONLY | O_CREAT | O_TRUNC);
  const int err = openFile(dir.file("err"), O_WRONLY | O_CREAT | O_TRUNC);
  Child child(dir, kParallel, {in, out, err}, Start{{}, std::nullopt, faults});
  for (const int fd : {in, out, err}) ::close(fd);
  FaultedRun run;
  run.ending = child.waitWithin(kPatienceMs);
  run.out = readFile(dir.file("out"));
  run.err = readFile(dir.file("err"));
  return run;
}

// No worker thread can start: the lines are converted all the same, on the
// thread that reads them.
TEST(RidconvBatchWithoutThreads, ConvertsOnTheReadingThread) {
  const Numbers batch = numbers(100000);
  const FaultedRun run = runBatchWithFaults(batch, "no-threads");
  ASSERT_TRUE(run.ending) << "the batch hangs";
  EXPECT_EQ(*run.ending, exited(0));
  EXPECT_TRUE(run.out == batch.output);
  EXPECT_EQ(run.err, "");
}

// Memory runs out on the worker threads: the run says so and fails, and what
// it wrote is whole lines of the results in order.
TEST(RidconvBatchWorkerOutOfMemory, IsAFailureThatSaysSo) {
  const Numbers batch = numbers(100000);
  const FaultedRun run = runBatchWithFaults(batch, "worker-memory");
  ASSERT_TRUE(run.ending) << "the batch hangs";
  if (run.out == batch.output && run.err.empty()) {
    // On one processor no worker starts; under a sanitizer the program's
    // own allocator comes before the one preloaded.
    GTEST_SKIP() << "no worker thread ran out of memory";
  }
  EXPECT_EQ(*run.ending, exited(1));
  EXPECT_EQ(run.err, "ridconv: out of memory\n");
  EXPECT_TRUE(run.out.empty() || run.out.back() == '\n');
  EXPECT_TRUE(batch.output.compare(0, run.out.size(), run.out) == 0) << "not the results in order";
}

// --- Interruption ---------------------------------------------------------

struct InterruptCase {
  const char* name;
  int signal;
  std::vector<std::string> args;
};
void PrintTo(const InterruptCase& c, std::ostream* os) { *os << c.name; }

class RidconvInterrupted : public ::testing::TestWithParam<InterruptCase> {
 protected:
  TempDir dir_;
};

// A signal while ridconv is blocked writing to a full pipe: the output ends
// on a whole line, and ridconv ends by that signal.
TEST_P(RidconvInterrupted, WhileWritingEndsOnAWholeLine) {
  const InterruptCase& c = GetParam();
  const Numbers batch = numbers(300000);
  const int in = openFile(dir_.write("in", batch.input), O_RDONLY);
  Pipe out;
  const int err = openFile(dir_.file("err"), O_WRONLY | O_CREAT | O_TRUNC);
  Child child(dir_, c.args, {in, out.write, err});
  out.closeWrite();
  ::close(in);
  ::close(err);

  ASSERT_TRUE(waitUntilFull(out.read));
  child.signal(c.signal);
  // Taken, so the write it cut short has returned before the pipe is read.
  ASSERT_TRUE(child.delivered(c.signal));
  const std::string results = readToEnd(out.read);
  EXPECT_EQ(child.wait(), killedBy(c.signal));
  ASSERT_FALSE(results.empty());
  EXPECT_EQ(results.back(), '\n') << "ends mid-line: " << results.substr(results.size() - 20);
  // What the full pipe held, and at most the rest of the line it ended in:
  // no further line is written once the signal has come.
  const auto pipeSize = static_cast<std::size_t>(::fcntl(out.read, F_GETPIPE_SZ));
  EXPECT_LE(results.size(), pipeSize + std::string("NE=300001\n").size());
  EXPECT_TRUE(batch.output.compare(0, results.size(), results) == 0) << "not the results in order";
}

// A signal while ridconv waits for input: what it converted is out already.
TEST_P(RidconvInterrupted, WhileWaitingForInput) {
  const InterruptCase& c = GetParam();
  Pipe in;
  Pipe out;
  const int err = openFile(dir_.file("err"), O_WRONLY | O_CREAT | O_TRUNC);
  Child child(dir_, c.args, {in.read, out.write, err});
  in.closeRead();
  out.closeWrite();
  ::close(err);

  ASSERT_EQ(::write(in.write, "42\n", 3), 3);
  std::string results;
  readLines(out.read, results, 1);
  EXPECT_EQ(results, "NE=42\n");
  child.signal(c.signal);
  EXPECT_EQ(readToEnd(out.read), "");
  EXPECT_EQ(child.wait(), killedBy(c.signal));
}

INSTANTIATE_TEST_SUITE_P(Signals, RidconvInterrupted,
                         ::testing::Values(InterruptCase{"IntParallel", SIGINT, kParallel},
                                           InterruptCase{"TermParallel", SIGTERM, kParallel},
                                           InterruptCase{"IntSerial", SIGINT, kSerial},
                                           InterruptCase{"TermSerial", SIGTERM, kSerial}),
                         [](const ::testing::TestParamInfo<InterruptCase>& instance) {
                           return instance.param.name;
                         });

class RidconvInterruptedBeforeWaiting : public ::testing::TestWithParam<std::vector<std::string>> {
 protected:
  TempDir dir_;
};

// SIGINT comes after ridconv last looked at its flag and before it waits for
// input that never comes: the wait must still end at once.
TEST_P(RidconvInterruptedBeforeWaiting, EndsTheWaitAtOnce) {
  Pipe in;
  Pipe out;
  const int err = openFile(dir_.file("err"), O_WRONLY | O_CREAT | O_TRUNC);
  Start start;
  start.systemCallFaults = "signal-before-poll";
  Child child(dir_, GetParam(), {in.read, out.write, err}, start);
  in.closeRead();
  out.closeWrite();
  ::close(err);

  const std::optional<Ending> ending = child.waitWithin(kPatienceMs);
  ASSERT_TRUE(ending) << "still waiting for input after the signal";
  EXPECT_EQ(*ending, killedBy(SIGINT));
  EXPECT_EQ(readToEnd(out.read), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, RidconvInterruptedBeforeWaiting,
                         ::testing::Values(kParallel, kSerial),
                         [](const ::testing::TestParamInfo<std::vector<std::string>>& instance) {
                           return instance.index == 0 ? "Parallel" : "Serial";
                         });

struct SecondCase {
  const char* name;
  int first;
  int second;
  int ignored;  // set to be ignored by the parent, 0 for none
  std::vector<std::string> args;
};
void PrintTo(const SecondCase& c, std::ostream* os) { *os << c.name; }

class RidconvSecondInterruption : public ::testing::TestWithParam<SecondCase> {
 protected:
  TempDir dir_;
};

// Blocked writing to a pipe nobody reads, ridconv cannot finish its line
// after the first interruption: a second one of any kind ends it at once, by
// that signal. One the parent set to be ignored stays ignored even then.
TEST_P(RidconvSecondInterruption, EndsABlockedRunAtOnce) {
  const SecondCase& c = GetParam();
  // A first line of its own, so that a full pipe ends mid-line.
  const Numbers batch = numbers(300000);
  const std::string input = "1\n" + batch.input;
  const std::string output = "OS=1\n" + batch.output;
  const int in = openFile(dir_.write("in", input), O_RDONLY);
  Pipe out;
  ASSERT_NE(output[static_cast<std::size_t>(::fcntl(out.read, F_GETPIPE_SZ)) - 1], '\n');
  const int err = openFile(dir_.file("err"), O_WRONLY | O_CREAT | O_TRUNC);
  Start start;
  if (c.ignored != 0) start.ignored = {c.ignored};
  Child child(dir_, c.args, {in, out.write, err}, start);
  out.closeWrite();
  ::close(in);
  ::close(err);

  ASSERT_TRUE(waitUntilFull(out.read));
  child.signal(c.first);
  ASSERT_TRUE(child.delivered(c.first));
  child.signal(c.second);
  if (c.second == c.ignored) {
    // Still finishing its line: it ends once it can, by the first signal.
    EXPECT_FALSE(child.waitWithin(200)) << "ended by an ignored signal";
    const std::string results = readToEnd(out.read);
    EXPECT_EQ(child.wait(), killedBy(c.first));
    EXPECT_TRUE(output.compare(0, results.size(), results) == 0) << "not the results in order";
    EXPECT_EQ(results.back(), '\n');
    return;
  }
  const std::optional<Ending> ending = child.waitWithin(kPatienceMs);
  ASSERT_TRUE(ending) << "still running after the second interruption";
  EXPECT_EQ(*ending, killedBy(c.second));
}

INSTANTIATE_TEST_SUITE_P(
    Signals, RidconvSecondInterruption,
    ::testing::Values(SecondCase{"HupThenTerm", SIGHUP, SIGTERM, 0, kParallel},
                      SecondCase{"TermThenHup", SIGTERM, SIGHUP, 0, kParallel},
                      SecondCase{"IntThenInt", SIGINT, SIGINT, 0, kParallel},
                      SecondCase{"TermThenInt", SIGTERM, SIGINT, 0, kSerial},
                      SecondCase{"IgnoredHupAfterTerm", SIGTERM, SIGHUP, SIGHUP, kParallel}),
    [](const ::testing::TestParamInfo<SecondCase>& instance) { return instance.param.name; });

class RidconvIgnoredInterruption : public ::testing::TestWithParam<int> {
 protected:
  TempDir dir_;
};

// Started with an interruption ignored (nohup, a background job), ridconv
// leaves it so: that signal does not end the run.
TEST_P(RidconvIgnoredInterruption, DoesNotEndTheRun) {
  Pipe in;
  Pipe out;
  const int err = openFile(dir_.file("err"), O_WRONLY | O_CREAT | O_TRUNC);
  Child child(dir_, kParallel, {in.read, out.write, err}, {{GetParam()}, std::nullopt, {}});
  in.closeRead();
  out.closeWrite();
  ::close(err);

  std::string results;
  ASSERT_EQ(::write(in.write, "42\n", 3), 3);
  readLines(out.read, results, 1);
  child.signal(GetParam());
  ASSERT_EQ(::write(in.write, "1\n", 2), 2);
  readLines(out.read, results, 1);
  in.closeWrite();
  EXPECT_EQ(results + readToEnd(out.read), "NE=42\nOS=1\n");
  EXPECT_EQ(child.wait(), exited(0));
}

INSTANTIATE_TEST_SUITE_P(Signals, RidconvIgnoredInterruption,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& instance) {
                           return instance.param == SIGINT    ? "Int"
                                  : instance.param == SIGTERM ? "Term"
                                                              : "Hup";
                         });

}  // namespace
}  // namespace ridconv_test
