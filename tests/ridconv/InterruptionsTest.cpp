// An interruption of a run, taken as ridconv takes it: a write ends with the
// line it is in and says so, and no more input is read. It comes as SIGINT
// on POSIX, and on Windows through what the console handler does with
// Ctrl-C, since no console event can be sent where there is no console (as
// under wine).

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "Interruptions.h"
#include "StandardStreams.h"
#include "TestFiles.h"
#include "Writing.h"
#include "port/Port.h"
#include "port/TestPort.h"

#ifdef _WIN32
#include <windows.h>

#include "InterruptionsWindows.h"
#else
#include <csignal>
#endif

namespace {

namespace port = vORNcommon::port;

void interrupt() {
#ifdef _WIN32
  ASSERT_EQ(ridconv::takeConsoleEvent(CTRL_C_EVENT), ridconv::ConsoleEventAnswer::kInterrupted);
#else
  ASSERT_EQ(std::raise(SIGINT), 0);
#endif
}

// Each test interrupts its process for good: ctest runs each in one of its
// own, and a run of them all together skips those after the first.
void catchInterruptionsOnce() {
  if (ridconv::interrupted()) GTEST_SKIP() << "interrupted already, by an earlier test";
  static const bool caught = (ridconv::catchInterruptions(), true);
  (void)caught;
}

TEST(RidconvInterruption, EndsTheWriteItComesInAndTheReading) {
  catchInterruptionsOnce();
  pridc_test::TempDir dir;
  const std::string path = dir.write("results", "");
  int out = -1;
  ASSERT_EQ(port::openForAppend(path, out), 0);
  ridconv::writeAll(out, "NE=1\n");
  interrupt();
  ASSERT_TRUE(ridconv::interrupted());
  EXPECT_THROW(ridconv::writeAll(out, "NE=2\nNE=3\n"), ridconv::Interrupted);
  port::close(out);
  EXPECT_EQ(pridc_test::readFile(path), "NE=1\n");

  int in = -1;
  ASSERT_EQ(port::openForReading(path, in), 0);
  char buffer[8];
  EXPECT_EQ(ridconv::readSome(in, buffer, sizeof buffer), 0u) << "read on after the interruption";
  port::close(in);
}

#ifdef _WIN32
using ridconv::ConsoleEventAnswer;

TEST(RidconvConsoleEvents, CtrlBreakInterruptsAndASecondEventIsLeftToTheSystem) {
  catchInterruptionsOnce();
  EXPECT_EQ(ridconv::takeConsoleEvent(CTRL_BREAK_EVENT), ConsoleEventAnswer::kInterrupted);
  EXPECT_TRUE(ridconv::interrupted());
  EXPECT_EQ(ridconv::takeConsoleEvent(CTRL_C_EVENT), ConsoleEventAnswer::kLeftToTheSystem);
  EXPECT_EQ(ridconv::takeConsoleEvent(CTRL_CLOSE_EVENT), ConsoleEventAnswer::kLeftToTheSystem);
}

// The console going away interrupts the run too; the handler then holds the
// process until the run has ended its line.
TEST(RidconvConsoleEvents, ClosingTheConsoleInterruptsAndWaitsForTheEnd) {
  catchInterruptionsOnce();
  EXPECT_EQ(ridconv::takeConsoleEvent(CTRL_CLOSE_EVENT), ConsoleEventAnswer::kWaitForTheEnd);
  EXPECT_TRUE(ridconv::interrupted());
}

// Ctrl-C ends a console read before the handler, on a thread of its own, has
// set the flag: the read waits for it rather than take the end of the input.
TEST(RidconvConsoleEvents, AReadCutShortWaitsForTheHandler) {
  catchInterruptionsOnce();
  std::thread handler([] {
    ::Sleep(100);
    (void)ridconv::takeConsoleEvent(CTRL_C_EVENT);
  });
  ridconv::awaitInterruption(60000);
  EXPECT_TRUE(ridconv::interrupted());
  handler.join();
}
#endif

}  // namespace
