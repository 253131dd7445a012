// A host whose last trace record comes after the default services' static
// destructors: it loads a module of its own (LateTrace.cpp) before the C
// library, so that at exit the module's destructor runs after those of the
// C library and the services, and traces there once a new file has taken
// the descriptor the trace file had.
//   late_trace_host <C library> <module> <trace file> <file opened at exit>
// Exits 0 when everything was set up; the file opened at exit must stay
// empty, and the late record goes to stderr.

#include <dlfcn.h>

#include <cstdio>

#include "ProductResourceIDConvertC.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  void* late = ::dlopen(argv[2], RTLD_LAZY | RTLD_LOCAL);
  void* library = ::dlopen(argv[1], RTLD_NOW | RTLD_GLOBAL);
  if (late == nullptr || library == nullptr) {
    (void)std::fprintf(stderr, "%s\n", ::dlerror());
    return 3;
  }
  const auto traceToFile =
      reinterpret_cast<decltype(&pridc_trace_to_file)>(::dlsym(library, "pridc_trace_to_file"));
  const auto traceLevel =
      reinterpret_cast<decltype(&pridc_trace_level)>(::dlsym(library, "pridc_trace_level"));
  using TraceAtExit = void (*)(const char*);
  const auto traceAtExit = reinterpret_cast<TraceAtExit>(::dlsym(late, "pridc_test_trace_at_exit"));
  if (traceToFile == nullptr || traceLevel == nullptr || traceAtExit == nullptr) return 4;
  char message[512] = "";
  if (traceToFile(argv[3], message, sizeof message) != PRIDC_OK) {
    (void)std::fprintf(stderr, "%s\n", message);
    return 5;
  }
  if (traceLevel(1) != PRIDC_OK) return 6;
  traceAtExit(argv[4]);
  return 0;
}
