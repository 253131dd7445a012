#include <ace/Message_Block.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "DefaultTrace.h"
#include "TestFiles.h"
#include "TraceClient.h"
#include "port/TestPort.h"

namespace {

using vORNcommon::_ETraceLevel;
using vORNcommon::FuncTraceWrapper;
using vORNcommon::TRACE_DEBUG;
using vORNcommon::TRACE_ERROR;
using vORNcommon::TRACE_INFO;
using vORNcommon::TRACE_NOTICE;
using vORNcommon::TRACE_WARNING;
using vORNcommon::TraceClient;
namespace default_trace = vORNcommon::default_trace;

struct Record {
  std::time_t seconds;
  int level;
  int module;
  long thread;
  std::string body;
};

// Parses one line of the documented record format; nullopt if it is not one.
// The header is matched by a pattern, the body (which may be long) is taken
// as it is after the fourth blank and only checked for line breaks.
std::optional<Record> parseRecord(const std::string& line) {
  static const std::regex kHeader(
      R"((\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})\.\d{6}Z L(\d) M(\d+) T(\d+))");
  std::size_t bodyStart = 0;
  for (int blanks = 0; blanks < 4; ++blanks) {
    bodyStart = line.find(' ', bodyStart);
    if (bodyStart == std::string::npos) return std::nullopt;
    ++bodyStart;
  }
  const std::string header = line.substr(0, bodyStart - 1);
  std::smatch m;
  if (!std::regex_match(header, m, kHeader)) return std::nullopt;
  std::string body = line.substr(bodyStart);
  if (body.find_first_of("\r\n") != std::string::npos) return std::nullopt;
  std::tm utc{};
  utc.tm_year = std::stoi(m[1]) - 1900;
  utc.tm_mon = std::stoi(m[2]) - 1;
  utc.tm_mday = std::stoi(m[3]);
  utc.tm_hour = std::stoi(m[4]);
  utc.tm_min = std::stoi(m[5]);
  utc.tm_sec = std::stoi(m[6]);
  return Record{test_port::utcSeconds(utc), std::stoi(m[7]), std::stoi(m[8]), std::stol(m[9]),
                std::move(body)};
}

std::time_t realTimeSeconds() {
  return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
}

long currentThreadId() { return test_port::currentThreadId(); }

ACE_Message_Block* blockOf(std::string_view bytes) {
  auto* block = new ACE_Message_Block(bytes.size());
  block->copy(bytes.data(), bytes.size());
  return block;
}

TraceClient& client() { return *TraceClient::Instance(); }

class TraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(default_trace::writeToFile(tracePath_, error)) << error;
    default_trace::enableAllModules();
    default_trace::setThreshold(TRACE_DEBUG);
  }
  void TearDown() override {
    default_trace::setThreshold(default_trace::kOff);
    default_trace::enableAllModules();
    default_trace::writeToStderr();
  }

  // The lines written so far, each checked to end with a newline.
  std::vector<std::string> lines() const { return linesOf(tracePath_); }

  static std::vector<std::string> linesOf(const std::string& path) {
    const std::string text = pridc_test::readFile(path);
    EXPECT_TRUE(text.empty() || text.back() == '\n') << "unterminated last line";
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
  }

  // The bodies of the records written so far; fails on a malformed line.
  std::vector<std::string> bodies() const {
    std::vector<std::string> result;
    for (const std::string& line : lines()) {
      const auto record = parseRecord(line);
      EXPECT_TRUE(record) << "malformed record: " << line;
      if (record) result.push_back(record->body);
    }
    return result;
  }

  pridc_test::TempDir dir_;
  const std::string tracePath_ = dir_.file("trace.log");
};

TEST_F(TraceTest, RecordCarriesUtcTimeLevelModuleAndThread) {
  // A local-time stamp would be five hours off under this zone.
  const char* savedZone = std::getenv("TZ");
  const std::string zone = savedZone != nullptr ? savedZone : "";
  test_port::setTimeZone("XYZ-5");

  const std::time_t before = realTimeSeconds();
  errno = EDOM;
  client().trace(TRACE_ERROR, 7, client().setBody(L"converted %d resources", 42));
  EXPECT_EQ(errno, EDOM) << "tracing must leave errno alone";
  const std::time_t after = realTimeSeconds();

  test_port::setTimeZone(savedZone != nullptr ? zone.c_str() : nullptr);

  const std::vector<std::string> written = lines();
  ASSERT_EQ(written.size(), 1u);
  const auto record = parseRecord(written[0]);
  ASSERT_TRUE(record) << written[0];
  EXPECT_GE(record->seconds, before);
  EXPECT_LE(record->seconds, after);
  EXPECT_EQ(record->level, 5);
  EXPECT_EQ(record->module, 7);
  EXPECT_EQ(record->thread, currentThreadId());
  EXPECT_EQ(record->body, "converted 42 resources");
}

TEST_F(TraceTest, BodyIsRenderedFromTheWideFormatWhateverTheLocale) {
  ASSERT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
  const struct {
    std::function<ACE_Message_Block*()> render;
    std::string expected;  // as it appears in the record, escaped
  } cases[] = {
      {[] { return client().setBody(L"dn=%s id=%d", "NE=1", -5); }, "dn=NE=1 id=-5"},
      {[] { return client().setBody(L"%i %u %x %ld %lu %c %%", 1, 2u, 255u, -3L, 4UL, 'A'); },
       "1 2 ff -3 4 A %"},
      {[] { return client().setBody(L"[%5d|%-4s|%03x|%.2s]", 42, "ab", 10u, "abcdef"); },
       "[   42|ab  |00a|ab]"},
      {[] { return client().setBody(L"%lld %zu %X", -1LL, std::size_t{7}, 0xBEEFu); }, "-1 7 BEEF"},
      // Narrow %s bytes are copied raw: valid UTF-8 survives, the rest is escaped.
      {[] { return client().setBody(L"%s|%s", "\xE4\xB8\xAD", "\xFF\xFE"); },
       "\xE4\xB8\xAD|\\xff\\xfe"},
      {[] { return client().setBody(L"wide %ls, literal \u4E2D\U0001F600", L"\u00E9t\u00E9"); },
       "wide \xC3\xA9t\xC3\xA9, literal \xE4\xB8\xAD\xF0\x9F\x98\x80"},
      {[] {
         return client().setBody(L"%s %ls", static_cast<const char*>(nullptr),
                                 static_cast<const wchar_t*>(nullptr));
       },
       "(null) (null)"},
      // Rendering stops at a conversion it does not know; no argument is read.
      {[] { return client().setBody(L"%d %f %d %s", 1, 2.0, 3, "x"); }, "1 %f %d %s"},
      {[] { return client().setBody(L"%*d %s", 5, 3, "x"); }, "%*d %s"},
      {[] { return client().setBody(L"ok %n"); }, "ok %n"},
      {[] { return client().setBody(L"100%"); }, "100%"},
      // Widths and precisions up to 512 are rendered; from 513 on, rendering stops.
      {[] { return client().setBody(L"%512d|", 7); }, std::string(511, ' ') + "7|"},
      {[] { return client().setBody(L"%+512.512d|%-512.512s|", 7, "ab"); },
       "+" + std::string(511, '0') + "7|ab" + std::string(510, ' ') + "|"},
      {[] { return client().setBody(L"%.512x|%512lc", 255u, wint_t{L'\u00E9'}); },
       std::string(510, '0') + "ff|" + std::string(511, ' ') + "\xC3\xA9"},
      {[] { return client().setBody(L"%d %513d %d", 1, 2, 3); }, "1 %513d %d"},
      {[] { return client().setBody(L"%.513s %d", "x", 3); }, "%.513s %d"},
      {[] { return client().setBody(nullptr); }, ""},
  };
  for (const auto& c : cases) client().trace(TRACE_INFO, 1, c.render());

  const std::vector<std::string> written = bodies();
  ASSERT_EQ(written.size(), std::size(cases));
  for (std::size_t i = 0; i < written.size(); ++i) {
    EXPECT_EQ(written[i], cases[i].expected) << "case " << i;
  }
}

// A destination that refuses the record drops it without a word, and errno
// is what it was before the call, so a caller can trace before reporting it.
TEST_F(TraceTest, AFailedWriteLeavesErrnoAlone) {
  PRIDC_FULL_DEVICE_OR_SKIP(full);
  std::string error;
  ASSERT_TRUE(default_trace::writeToFile(full, error)) << error;
  errno = EDOM;
  client().trace(TRACE_ERROR, 1, client().setBody(L"lost %d", 1));
  EXPECT_EQ(errno, EDOM) << "a message record";
  {
    const FuncTraceWrapper scope(1, "Lost, scope()");
    EXPECT_EQ(errno, EDOM) << "a function entry record";
    errno = ERANGE;
  }
  EXPECT_EQ(errno, ERANGE) << "a function exit record";
}

TEST_F(TraceTest, BodyIsEscapedSoEveryRecordIsOneLine) {
  const struct {
    std::function<ACE_Message_Block*()> body;
    std::string expected;
  } cases[] = {
      {[] { return blockOf("line one\nline two"); }, "line one\\nline two"},
      {[] { return blockOf("a\r\n\tb"); }, "a\\r\\n\\tb"},
      {[] { return blockOf("back\\slash"); }, "back\\\\slash"},
      {[] { return blockOf("\x01\x1F\x7F"); }, "\\x01\\x1f\\x7f"},
      {[] { return blockOf(std::string_view("nul\0byte", 8)); }, "nul\\x00byte"},
      {[] { return blockOf("\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF"); },
       "\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF"},
      {[] { return blockOf("\x80 \xBF"); }, "\\x80 \\xbf"},                             // stray
      {[] { return blockOf("\xC3(\xE4\xB8"); }, "\\xc3(\\xe4\\xb8"},                    // truncated
      {[] { return blockOf("\xC0\xAF \xE0\x80\xAF"); }, "\\xc0\\xaf \\xe0\\x80\\xaf"},  // overlong
      {[] { return blockOf("\xED\xA0\x80"); }, "\\xed\\xa0\\x80"},                      // surrogate
      {[] { return blockOf("\xF4\x90\x80\x80\xF5"); }, "\\xf4\\x90\\x80\\x80\\xf5"},    // too big
      {[]() -> ACE_Message_Block* { return nullptr; }, ""},
      // A chain is one body, even with a character split between its blocks.
      {[] {
         ACE_Message_Block* head = blockOf("split \xE4");
         head->cont(blockOf("\xB8\xAD end"));
         return head;
       },
       "split \xE4\xB8\xAD end"},
  };
  for (const auto& c : cases) client().trace(TRACE_ERROR, 2, c.body());

  const std::vector<std::string> written = bodies();
  ASSERT_EQ(written.size(), std::size(cases));
  for (std::size_t i = 0; i < written.size(); ++i) {
    EXPECT_EQ(written[i], cases[i].expected) << "case " << i;
  }
}

TEST_F(TraceTest, ThresholdAndModuleFilterDecideWhatIsWritten) {
  const auto level = [](int value) { return static_cast<_ETraceLevel>(value); };
  const struct {
    const char* what;
    std::function<void()> configure;
    std::set<std::pair<int, int>> passing;  // (level, module) among the probes
  } cases[] = {
      {"off", [] { default_trace::setThreshold(default_trace::kOff); }, {}},
      {"notice and above, all modules",
       [] { default_trace::setThreshold(TRACE_NOTICE); },
       {{3, 0}, {3, 5}, {3, 62}, {3, 63}, {3, 900}, {5, 0}, {5, 5}, {5, 62}, {5, 63}, {5, 900}}},
      {"chosen modules; 70 opens every module from 63 up",
       [] {
         default_trace::setThreshold(TRACE_NOTICE);
         default_trace::enableOnlyModules({5, 70, -1});
       },
       {{3, 5}, {3, 63}, {3, 900}, {5, 5}, {5, 63}, {5, 900}}},
      {"no modules",
       [] {
         default_trace::setThreshold(TRACE_DEBUG);
         default_trace::enableOnlyModules({});
       },
       {}},
      {"below 1 means 1",
       [] {
         default_trace::setThreshold(-4);
         default_trace::enableOnlyModules({0});
       },
       {{1, 0}, {2, 0}, {3, 0}, {5, 0}}},
      {"above every record", [] { default_trace::setThreshold(6); }, {}},
  };
  const int probeLevels[] = {0, 1, 2, 3, 5};
  const int probeModules[] = {-1, 0, 5, 62, 63, 900};

  for (const auto& c : cases) {
    default_trace::setThreshold(TRACE_DEBUG);
    default_trace::enableAllModules();
    c.configure();
    const std::size_t linesBefore = lines().size();
    std::set<std::pair<int, int>> written;
    for (const int l : probeLevels) {
      for (const int m : probeModules) {
        const bool expected = c.passing.count({l, m}) > 0;
        EXPECT_EQ(client().checkValid(level(l), m), expected)
            << c.what << ": level " << l << " module " << m;
        // trace() applies the same filter itself.
        client().trace(level(l), m, blockOf("probe"));
      }
    }
    const std::vector<std::string> all = lines();
    for (std::size_t i = linesBefore; i < all.size(); ++i) {
      const auto record = parseRecord(all[i]);
      ASSERT_TRUE(record) << all[i];
      written.emplace(record->level, record->module);
    }
    EXPECT_EQ(written, c.passing) << c.what;
  }
  default_trace::setThreshold(-4);
  EXPECT_EQ(default_trace::threshold(), 1);
}

TEST_F(TraceTest, DestinationsAppendAndAFailedSwitchKeepsTheCurrentOne) {
  const std::string existing = dir_.write("existing.log", "kept\n");
  std::string error;
  ASSERT_TRUE(default_trace::writeToFile(existing, error)) << error;
  client().trace(TRACE_ERROR, 1, blockOf("appended"));

  const std::string unreachable = dir_.file("no/such/dir/trace.log");
  EXPECT_FALSE(default_trace::writeToFile(unreachable, error));
  EXPECT_NE(error.find("no/such/dir/trace.log': "), std::string::npos) << error;
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
  client().trace(TRACE_ERROR, 1, blockOf("still here"));

  const std::vector<std::string> written = linesOf(existing);
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[0], "kept");
  EXPECT_EQ(parseRecord(written[1]).value().body, "appended");
  EXPECT_EQ(parseRecord(written[2]).value().body, "still here");
}

// A destination that refuses every record: tracing returns as usual, and
// each loss is counted with its reason, for the host to report.
TEST_F(TraceTest, RecordsTheDestinationRefusesAreCountedWithTheReason) {
  PRIDC_FULL_DEVICE_OR_SKIP(full);
  std::string error;
  ASSERT_TRUE(default_trace::writeToFile(full, error)) << error;
  const default_trace::LostRecords before = default_trace::lostRecords();

  client().trace(TRACE_ERROR, 1, blockOf("lost"));
  { const FuncTraceWrapper lostOnEntryAndExit(1, "f"); }
  const default_trace::LostRecords after = default_trace::lostRecords();
  EXPECT_EQ(after.count - before.count, 3u);
  EXPECT_EQ(after.lastError, ENOSPC);

  // Once the destination takes records again, nothing more is lost.
  ASSERT_TRUE(default_trace::writeToFile(tracePath_, error)) << error;
  client().trace(TRACE_ERROR, 1, blockOf("kept"));
  EXPECT_EQ(default_trace::lostRecords().count, after.count);
  EXPECT_EQ(bodies(), std::vector<std::string>{"kept"});
}

// Opened while a standard stream is closed, the trace file does not take its
// place: what the host writes to stdout or stderr must not land in it.
TEST_F(TraceTest, TraceFileNeverTakesAStandardDescriptor) {
  for (const int closed : {0, 1, 2}) {
    const std::string path = dir_.file("while-closed-" + std::to_string(closed) + ".log");
    EXPECT_TRUE(test_port::staysClosedDuring(closed,
                                             [&] {
                                               std::string error;
                                               ASSERT_TRUE(default_trace::writeToFile(path, error))
                                                   << error;
                                             }))
        << "descriptor " << closed;
    client().trace(TRACE_ERROR, 1, blockOf("in the file"));
    const std::vector<std::string> written = linesOf(path);
    ASSERT_EQ(written.size(), 1u) << "descriptor " << closed;
    EXPECT_EQ(parseRecord(written[0]).value().body, "in the file");
  }
}

TEST_F(TraceTest, WritesToStandardErrorWhenAsked) {
  const std::string captured = dir_.file("stderr.log");
  {
    const test_port::StderrRedirect redirect(captured);
    ASSERT_TRUE(redirect.ok());
    default_trace::writeToStderr();
    client().trace(TRACE_ERROR, 4, blockOf("to stderr"));
  }
  const std::vector<std::string> written = linesOf(captured);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(parseRecord(written[0]).value().body, "to stderr");
  EXPECT_TRUE(lines().empty());
}

TEST_F(TraceTest, ConcurrentRecordsNeverInterleave) {
  // Up to a few pages long, beyond what one pipe write keeps whole.
  const auto paddingOf = [](int index) {
    return std::string(static_cast<std::size_t>((index * 997) % 9000), 'x');
  };
  constexpr int kThreads = 8;
  constexpr int kRecordsPerThread = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, paddingOf] {
      for (int i = 0; i < kRecordsPerThread; ++i) {
        const std::string padding = paddingOf(i);
        client().trace(TRACE_ERROR, t,
                       client().setBody(L"thread %d record %d\n%s", t, i, padding.c_str()));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  std::set<std::pair<int, int>> seen;
  std::map<int, std::set<long>> threadIdsOfWriter;
  for (const std::string& line : lines()) {
    const auto record = parseRecord(line);
    ASSERT_TRUE(record) << line.substr(0, 200);
    int writer = -1;
    int index = -1;
    ASSERT_EQ(std::sscanf(record->body.c_str(), "thread %d record %d", &writer, &index), 2)
        << record->body.substr(0, 200);
    EXPECT_EQ(record->module, writer);
    EXPECT_EQ(record->body, "thread " + std::to_string(writer) + " record " +
                                std::to_string(index) + "\\n" + paddingOf(index))
        << "body cut or joined";
    EXPECT_TRUE(seen.emplace(writer, index).second) << "duplicate " << writer << "/" << index;
    threadIdsOfWriter[writer].insert(record->thread);
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kRecordsPerThread));
  for (const auto& [writer, ids] : threadIdsOfWriter) EXPECT_EQ(ids.size(), 1u) << writer;
}

// A sink is the host's code and may set errno (a Python callback does); the
// caller of trace finds errno as it left it all the same.
TEST_F(TraceTest, ASinkThatSetsErrnoLeavesTheCallersErrno) {
  int calls = 0;
  default_trace::writeToSink(
      [](void* context, const char*, std::size_t) {
        ++*static_cast<int*>(context);
        errno = EIO;
      },
      &calls);
  errno = EDOM;
  client().trace(TRACE_ERROR, 1, client().setBody(L"to the sink %d", 1));
  EXPECT_EQ(errno, EDOM) << "a message record";
  {
    const FuncTraceWrapper scope(1, "Sink, scope()");
    EXPECT_EQ(errno, EDOM) << "a function entry record";
  }
  EXPECT_EQ(errno, EDOM) << "a function exit record";
  default_trace::writeToStderr();
  EXPECT_EQ(calls, 3);
}

// The destination switched back and forth between two files and a sink while
// threads trace: every record lands whole in exactly one of them. The switch
// takes the output lock, so a record never goes to a descriptor being closed
// (which the thread sanitizer reports as a race, and which could write into
// whatever file took the descriptor's number).
TEST_F(TraceTest, SwitchingWhileThreadsTraceLosesNoRecord) {
  const std::string other = dir_.file("other.log");
  std::vector<std::string> sunk;  // the sink is called under the output lock
  const auto sink = [](void* context, const char* record, std::size_t length) {
    static_cast<std::vector<std::string>*>(context)->emplace_back(record, length);
  };
  constexpr int kThreads = 4;
  constexpr int kRecordsPerThread = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kRecordsPerThread; ++i) {
        client().trace(TRACE_ERROR, 1, client().setBody(L"thread %d record %d", t, i));
      }
    });
  }
  for (int round = 0; round < 300; ++round) {
    std::string error;
    switch (round % 3) {
      case 0:
        EXPECT_TRUE(default_trace::writeToFile(other, error)) << error;
        break;
      case 1:
        default_trace::writeToSink(sink, &sunk);
        break;
      default:
        EXPECT_TRUE(default_trace::writeToFile(tracePath_, error)) << error;
    }
  }
  for (std::thread& thread : threads) thread.join();
  default_trace::writeToStderr();

  std::vector<std::string> all = sunk;
  for (const std::string& line : linesOf(other)) all.push_back(line);
  for (const std::string& line : lines()) all.push_back(line);
  std::set<std::string> bodies;
  for (const std::string& line : all) {
    const auto record = parseRecord(line);
    ASSERT_TRUE(record) << line;
    EXPECT_TRUE(bodies.insert(record->body).second) << "twice: " << record->body;
  }
  EXPECT_EQ(bodies.size(), static_cast<std::size_t>(kThreads * kRecordsPerThread));
}

TEST_F(TraceTest, FuncTraceWrapperWritesEntryAndExitAtDebugLevel) {
  const auto convert = [](bool fail) {
    FuncTraceWrapper scope(3, "Convert");
    client().trace(TRACE_ERROR, 3, blockOf("inside"));
    if (fail) throw std::runtime_error("failure path");
  };
  convert(false);
  EXPECT_THROW(convert(true), std::runtime_error);

  default_trace::setThreshold(TRACE_INFO);  // debug off: only the inner record
  convert(false);
  default_trace::setThreshold(TRACE_DEBUG);
  default_trace::enableOnlyModules({4});  // module 3 off: nothing
  convert(false);

  std::vector<std::pair<int, std::string>> written;
  for (const std::string& line : lines()) {
    const auto record = parseRecord(line);
    ASSERT_TRUE(record) << line;
    EXPECT_EQ(record->module, 3);
    written.emplace_back(record->level, record->body);
  }
  const std::vector<std::pair<int, std::string>> expected = {
      {1, "Enter Convert"}, {5, "inside"}, {1, "Exit Convert"},  // normal return
      {1, "Enter Convert"}, {5, "inside"}, {1, "Exit Convert"},  // exception
      {5, "inside"},
  };
  EXPECT_EQ(written, expected);
}

// Characters that Unicode-aware readers break lines at, beyond the C0 set:
// each of their bytes is escaped, in bodies from every source.
TEST_F(TraceTest, UnicodeLineBreaksAreEscapedByteByByte) {
  client().trace(TRACE_ERROR, 1,
                 blockOf("nel\xC2\x85"
                         "end"));
  client().trace(TRACE_ERROR, 1, blockOf("c1 \xC2\x80|\xC2\x9F"));
  client().trace(TRACE_ERROR, 1, blockOf("ls\xE2\x80\xA8ps\xE2\x80\xA9"));
  // Their neighbours are text and pass.
  client().trace(TRACE_ERROR, 1, blockOf("\xC2\xA0|\xE2\x80\xA7|\xE2\x80\xAA"));
  client().trace(TRACE_ERROR, 1,
                 client().setBody(L"%ls|\u2029",
                                  L"a\x85"
                                  L"b"));
  { const FuncTraceWrapper scope(1, "label\xC2\x85"); }

  const std::vector<std::string> expected = {
      "nel\\xc2\\x85end",
      "c1 \\xc2\\x80|\\xc2\\x9f",
      "ls\\xe2\\x80\\xa8ps\\xe2\\x80\\xa9",
      "\xC2\xA0|\xE2\x80\xA7|\xE2\x80\xAA",
      "a\\xc2\\x85b|\\xe2\\x80\\xa9",
      "Enter label\\xc2\\x85",
      "Exit label\\xc2\\x85",
  };
  EXPECT_EQ(bodies(), expected);
}

// Switching the destination closes the trace file switched away from, so a
// host that switches files (to rotate them, say) leaves no descriptor behind.
TEST_F(TraceTest, ASwitchedAwayTraceFileIsClosed) {
  ASSERT_TRUE(test_port::fileIsOpen(tracePath_)) << "the probe must see the open trace file";
  const std::string other = dir_.file("other.log");
  const struct {
    const char* what;
    std::function<void()> switchAway;
  } switches[] = {
      {"to another file",
       [&other] {
         std::string error;
         ASSERT_TRUE(default_trace::writeToFile(other, error)) << error;
       }},
      {"to standard error", [] { default_trace::writeToStderr(); }},
      {"to a sink",
       [] { default_trace::writeToSink([](void*, const char*, std::size_t) {}, nullptr); }},
  };
  for (const auto& s : switches) {
    std::string error;
    ASSERT_TRUE(default_trace::writeToFile(tracePath_, error)) << error;
    client().trace(TRACE_ERROR, 1, blockOf(s.what));
    s.switchAway();
    EXPECT_FALSE(test_port::fileIsOpen(tracePath_)) << s.what;
  }
  EXPECT_FALSE(test_port::fileIsOpen(other)) << "switched away from by the next writeToFile";
  EXPECT_EQ(linesOf(tracePath_).size(), std::size(switches));
}

// Records longer than a pipe holds, from several threads into one pipe. The
// pipe takes each such write in parts, so only the output lock keeps the
// parts of one record together. (Pipes on Windows take each write whole.)
TEST_F(TraceTest, LongRecordsOfConcurrentThreadsStayWholeInAPipe) {
  const std::string fifo = dir_.file("trace.fifo");
  if (!test_port::makeFifo(fifo)) GTEST_SKIP() << "no FIFO on this system";
  constexpr int kThreads = 8;
  constexpr int kRecordsPerThread = 12;
  const auto paddingOf = [](int thread, int index) {
    return std::string(static_cast<std::size_t>(70000 + (thread * 7919 + index * 997) % 90000),
                       static_cast<char>('a' + thread));
  };
  const std::string end = "end of the records";

  std::vector<std::string> received;
  std::thread reader([&] {
    std::ifstream in(fifo, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      received.push_back(line);
      if (line.size() >= end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0)
        break;
    }
  });
  std::string error;
  const bool opened = default_trace::writeToFile(fifo, error);
  if (opened) {
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
      writers.emplace_back([t, paddingOf] {
        for (int i = 0; i < kRecordsPerThread; ++i) {
          const std::string padding = paddingOf(t, i);
          client().trace(TRACE_ERROR, 1,
                         client().setBody(L"thread %d record %d %s", t, i, padding.c_str()));
        }
      });
    }
    for (std::thread& writer : writers) writer.join();
    client().trace(TRACE_ERROR, 1, blockOf(end));
  } else {
    std::ofstream unblockTheReader(fifo);
  }
  default_trace::writeToStderr();
  reader.join();
  ASSERT_TRUE(opened) << error;

  ASSERT_EQ(received.size(), static_cast<std::size_t>(kThreads * kRecordsPerThread + 1));
  std::set<std::pair<int, int>> seen;
  for (std::size_t i = 0; i + 1 < received.size(); ++i) {
    const auto record = parseRecord(received[i]);
    ASSERT_TRUE(record) << "a mixed line: " << received[i].substr(0, 120);
    int writer = -1;
    int index = -1;
    ASSERT_EQ(std::sscanf(record->body.c_str(), "thread %d record %d ", &writer, &index), 2)
        << record->body.substr(0, 120);
    ASSERT_EQ(record->body, "thread " + std::to_string(writer) + " record " +
                                std::to_string(index) + " " + paddingOf(writer, index))
        << "record " << writer << "/" << index << " mixed with another";
    seen.emplace(writer, index);
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kRecordsPerThread));
}

// Passes `level` on by value, as a host does whatever value it holds.
__attribute__((no_sanitize("enum"))) void traceAt(const _ETraceLevel& level,
                                                  ACE_Message_Block* body) {
  client().trace(level, 1, body);
}

// Level values beyond the levels' table (a C host, a cast): never enabled,
// never written, and nothing is read past the table.
TEST_F(TraceTest, LevelsBeyondTheTableAreNeverWritten) {
  for (const int raw : {-1, 8, 9, 63, 64, 1000, INT_MAX, INT_MIN}) {
    // The value stored as it is, without a conversion that would be undefined.
    _ETraceLevel level;
    std::memcpy(&level, &raw, sizeof level);
    EXPECT_FALSE(client().checkValid(level, 1)) << raw;
    traceAt(level, blockOf("beyond the table"));
  }
  EXPECT_TRUE(lines().empty());
  // The top of the table is a level like any other.
  const int top = 7;
  _ETraceLevel level;
  std::memcpy(&level, &top, sizeof level);
  EXPECT_TRUE(client().checkValid(level, 1));
  traceAt(level, blockOf("top"));
  const std::vector<std::string> written = lines();
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(parseRecord(written[0]).value().level, 7);
}

}  // namespace
