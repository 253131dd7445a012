// The function traces of the default trace service, once a host's enter and
// leave are handed over through the C surface: each leave gets the frame of
// its own enter, however deep they nest, and a function trace begun before
// the hand-over ends as it began, on the default service. Services are
// handed over once per process: ctest runs each test in a process of its
// own.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "ProductResourceIDConvertC.h"
#include "TraceClient.h"

namespace {

// What the host's enter and leave saw. The frame of the n-th enter,
// counted from 1, is the address of marks[n].
struct HostLog {
  std::vector<std::string> calls;
  std::size_t entered = 0;
  char marks[64] = {};
};

int PRIDC_CALL enter(void* context, int /*module*/, const char* label, void** frame) {
  auto& log = *static_cast<HostLog*>(context);
  *frame = &log.marks[++log.entered];
  log.calls.push_back("enter " + std::string(label));
  return PRIDC_OK;
}

int PRIDC_CALL leave(void* context, void* frame) {
  auto& log = *static_cast<HostLog*>(context);
  const auto* const mark = static_cast<const char*>(frame);
  log.calls.push_back("leave " + (mark == nullptr ? "null" : std::to_string(mark - log.marks)));
  return PRIDC_OK;
}

[[nodiscard]] int handOver(HostLog& log) {
  pridc_trace_service service{};
  service.struct_size = sizeof service;
  service.enter = enter;
  service.leave = leave;
  return pridc_use_trace(&service, &log);
}

void collect(void* lines, const char* record, std::size_t length) {
  static_cast<std::vector<std::string>*>(lines)->emplace_back(record, length);
}

// `depth` function traces, each inside the one before.
void nest(std::size_t depth) {
  if (depth == 0) return;
  const vORNcommon::FuncTraceWrapper scope(1, "host, nest()");
  nest(depth - 1);
}

TEST(HostTraceFramesTest, EachLeaveGetsTheFrameOfItsEnterPastAnyDepth) {
  static HostLog log;
  ASSERT_EQ(handOver(log), PRIDC_OK);
  constexpr std::size_t kDepth = 40;
  nest(kDepth);
  ASSERT_EQ(log.calls.size(), 2 * kDepth);
  for (std::size_t i = 0; i < kDepth; ++i) {
    EXPECT_EQ(log.calls[kDepth + i], "leave " + std::to_string(kDepth - i)) << i;
  }
}

TEST(HostTraceFramesTest, AFunctionTraceThatSpansTheHandOverEndsOnTheDefaultService) {
  static HostLog log;
  std::vector<std::string> records;
  ASSERT_EQ(pridc_trace_to_sink(collect, &records), PRIDC_OK);
  ASSERT_EQ(pridc_trace_level(1), PRIDC_OK);
  {
    const vORNcommon::FuncTraceWrapper outer(1, "host, outer()");
    ASSERT_EQ(handOver(log), PRIDC_OK);
    nest(1);
  }
  EXPECT_EQ(log.calls, (std::vector<std::string>{"enter host, nest()", "leave 1"}));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_NE(records[0].find("Enter host, outer()"), std::string::npos) << records[0];
  EXPECT_NE(records[1].find("Exit host, outer()"), std::string::npos) << records[1];
  EXPECT_EQ(pridc_trace_to_stderr(), PRIDC_OK);
}

}  // namespace
