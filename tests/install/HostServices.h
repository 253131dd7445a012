#ifndef PRIDC_TESTS_INSTALL_HOST_SERVICES_H_
#define PRIDC_TESTS_INSTALL_HOST_SERVICES_H_

// The trace and settings services that the installed package's hosts bring
// as their own (HostServices.cpp), written against the installed headers
// alone, as a server team's would be. They define the members that
// Setting.h and TraceClient.h declare.
//
// The settings know the separator ";" and the local NM "OS=9"; any other key
// is absent. Built into a library of its own, it is built with
// VORN_PLATFORM_API defined as that library's export. The trace is silent, and enables no level,
// until it is given a stream; from then on every level is enabled, and the stream gets each lookup
// as "lookup KEY", each record as "L<level> M<module> <text>", and each function trace as "enter
// M<module> <label>" and "exit M<module> <label>", one line each.

#include <cstdio>
#include <exception>

namespace host_services {

// Where the services say what they see from now on; null silences them.
void reportTo(std::FILE* out);

// What the services throw when told to: an exception of the host's own.
struct Unavailable : std::exception {
  [[nodiscard]] const char* what() const noexcept override { return "host services: unavailable"; }
};

// The next lookup, or the next question whether a level is traced, throws
// Unavailable.
void failNextLookup();
void failNextTraceCheck();

}  // namespace host_services

#endif  // PRIDC_TESTS_INSTALL_HOST_SERVICES_H_
