// ridconv.exe reading a pipe on Windows, from a producer that sends a line and
// waits for its result before it sends the next: each result is written
// before ridconv waits for more input, as on POSIX (StandardStreamsTest.cpp).
// Whether input is waiting is asked of the pipe, and where the pipe cannot
// say (wine fails the question on an empty anonymous pipe), ridconv must take
// it for "not ready" and write first.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "RunRidconv.h"

namespace ridconv_test {
namespace {

// Long enough for a loaded machine; only a ridconv that holds its results
// back until the input ends waits this long.
constexpr auto kPatience = std::chrono::seconds(30);

class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  ~OwnedHandle() { close(); }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  [[nodiscard]] HANDLE get() const { return handle_; }
  HANDLE* out() { return &handle_; }
  void close() {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

[[noreturn]] void fail(const char* what) {
  throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), what);
}

// A pipe whose end `childEnd` (0 read, 1 write) a child inherits.
struct Pipe {
  OwnedHandle read;
  OwnedHandle write;

  explicit Pipe(int childEnd) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    if (!::CreatePipe(read.out(), write.out(), &inheritable, 0)) fail("CreatePipe");
    const HANDLE parentEnd = childEnd == 0 ? write.get() : read.get();
    if (!::SetHandleInformation(parentEnd, HANDLE_FLAG_INHERIT, 0)) fail("SetHandleInformation");
  }
};

// Reads a pipe to its end on a thread of its own; the test waits for lines.
class PipeReader {
 public:
  explicit PipeReader(HANDLE pipe) : thread_([this, pipe] { run(pipe); }) {}
  ~PipeReader() { thread_.join(); }
  PipeReader(const PipeReader&) = delete;
  PipeReader& operator=(const PipeReader&) = delete;

  // What has been read once it holds `lines` newlines, the pipe ended, or the
  // patience ran out.
  std::string waitForLines(std::size_t lines) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, kPatience, [&] { return ended_ || newlines_ >= lines; });
    return text_;
  }

  std::string waitForEnd() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, kPatience, [&] { return ended_; });
    return text_;
  }

 private:
  void run(HANDLE pipe) {
    char buffer[4096];
    DWORD count = 0;
    while (::ReadFile(pipe, buffer, sizeof buffer, &count, nullptr) && count > 0) {
      const std::lock_guard<std::mutex> lock(mutex_);
      for (DWORD i = 0; i < count; ++i) newlines_ += buffer[i] == '\n' ? 1 : 0;
      text_.append(buffer, count);
      changed_.notify_all();
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::string text_;
  std::size_t newlines_ = 0;
  bool ended_ = false;
  std::thread thread_;
};

[[nodiscard]] std::wstring widen(const std::string& text) {
  const int length =
      ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
  return wide;
}

class RidconvWindowsPipe : public ::testing::TestWithParam<std::vector<std::string>> {
 protected:
  TempDir dir_;
};

TEST_P(RidconvWindowsPipe, WritesEachResultBeforeWaiting) {
  std::wstring commandLine = L"ridconv";
  for (std::string arg : GetParam()) {
    const std::size_t at = arg.find("@DIR@");
    if (at != std::string::npos) arg.replace(at, 5, dir_.path());
    commandLine += L" \"" + widen(arg) + L"\"";
  }
  Pipe in(0);
  Pipe out(1);
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  OwnedHandle err(::CreateFileW(widen(dir_.file("err")).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_NE(err.get(), INVALID_HANDLE_VALUE);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.read.get();
  startup.hStdOutput = out.write.get();
  startup.hStdError = err.get();
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(::CreateProcessW(widen(RIDCONV_BINARY).c_str(), commandLine.data(), nullptr, nullptr,
                               TRUE, 0, nullptr, nullptr, &startup, &process))
      << ::GetLastError();
  OwnedHandle child(process.hProcess);
  OwnedHandle childThread(process.hThread);
  in.read.close();
  out.write.close();
  err.close();

  std::string results;
  {
    PipeReader reader(out.read.get());
    std::size_t expectedLines = 0;
    for (const std::string piece : {"42\n", "4", "3\n", "bad\n", "1\n"}) {
      DWORD written = 0;
      ASSERT_TRUE(::WriteFile(in.write.get(), piece.data(), static_cast<DWORD>(piece.size()),
                              &written, nullptr));
      if (piece.back() != '\n') continue;
      ++expectedLines;
      const std::string sofar = reader.waitForLines(expectedLines);
      EXPECT_EQ(std::count(sofar.begin(), sofar.end(), '\n'),
                static_cast<std::ptrdiff_t>(expectedLines))
          << "a result held back until more input came: '" << sofar << "'";
    }
    in.write.close();
    results = reader.waitForEnd();
  }
  EXPECT_EQ(results, "NE=42\nNE=43\n\nOS=1\n");
  ASSERT_EQ(::WaitForSingleObject(child.get(), 30000), WAIT_OBJECT_0);
  DWORD status = 0;
  ::GetExitCodeProcess(child.get(), &status);
  EXPECT_EQ(status, 1u);
  EXPECT_EQ(readFile(dir_.file("err")), "ridconv: line 3: not a device ID: 'bad'\n");
}

// The batch on its worker threads, and on one thread as with tracing on.
INSTANTIATE_TEST_SUITE_P(Batch, RidconvWindowsPipe,
                         ::testing::Values(std::vector<std::string>{"devid2fdn"},
                                           std::vector<std::string>{"--trace", "5", "--trace-file",
                                                                    "@DIR@/trace.log",
                                                                    "devid2fdn"}),
                         [](const ::testing::TestParamInfo<std::vector<std::string>>& instance) {
                           return instance.index == 0 ? "Parallel" : "Serial";
                         });

}  // namespace
}  // namespace ridconv_test
