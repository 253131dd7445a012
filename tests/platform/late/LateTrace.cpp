// The module of LateTraceHost.cpp: at its destruction it opens a file, which
// takes the lowest free descriptor (the one the services' trace file had,
// now closed), and writes a function trace. Linked with nothing of the
// library: its calls bind when they are first made, to the services the C
// library brought in.

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "TraceClient.h"

namespace {

char g_path[4096];

struct TraceAtExit {
  TraceAtExit() = default;
  TraceAtExit(const TraceAtExit&) = delete;
  TraceAtExit& operator=(const TraceAtExit&) = delete;
  ~TraceAtExit() {
    if (g_path[0] == '\0') return;
    const int fd = ::open(g_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    { const vORNcommon::FuncTraceWrapper trace(1, "after the services' destructors"); }
    if (fd >= 0) ::close(fd);
  }
};
TraceAtExit g_traceAtExit;

}  // namespace

// Called by the host before it exits: the file to open at the module's end.
extern "C" __attribute__((visibility("default"))) void pridc_test_trace_at_exit(const char* path);

void pridc_test_trace_at_exit(const char* path) { std::strncpy(g_path, path, sizeof g_path - 1); }
