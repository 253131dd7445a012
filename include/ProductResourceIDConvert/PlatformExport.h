#ifndef VORN_PLATFORM_EXPORT_H_
#define VORN_PLATFORM_EXPORT_H_

// VORN_PLATFORM_API marks the platform service classes and the default
// services' configuration functions.
//
// ELF: default visibility, so that they resolve across shared objects
// whichever side defines them: the host executable, a host library, or
// libProductResourceIDConvertPlatform.
//
// Windows: a DLL names, at link time, the DLL each import comes from, so the
// services live in a DLL of their own, which defines
// VORN_PLATFORM_BUILDING_SERVICES while it is compiled and exports them;
// everyone else, the converter DLL included, imports them.
//
// A host of the class over the C surface (ClassOverC.h) never links the
// libraries' services by these names: the services it declares with these
// headers are its own, handed to the library through the C surface
// (HostServicesOverC.h). For it the classes are declared in an inline
// namespace, VORN_PLATFORM_HOST_BEGIN ... _END: the host's source names them
// as ever (vORNcommon::TraceClient), but the linker sees other names than the
// libraries define and call, so that neither ever binds to the other's,
// whatever the visibility. VORN_PLATFORM_API is then nothing on Windows (the
// services are not imported) and hidden on ELF (they stay in the module that
// defines them); a host whose services live in a library of its own defines
// VORN_PLATFORM_API itself, as that library's import and export.

#include "ClassOverC.h"

#if defined(VORN_PLATFORM_API)
// The host's own.
#elif defined(PRIDC_CLASS_OVER_C) && !defined(VORN_PLATFORM_BUILDING_SERVICES)
#if defined(_WIN32)
#define VORN_PLATFORM_API
#else
#define VORN_PLATFORM_API __attribute__((visibility("hidden")))
#endif
#elif defined(_WIN32)
#if defined(VORN_PLATFORM_BUILDING_SERVICES)
#define VORN_PLATFORM_API __declspec(dllexport)
#else
#define VORN_PLATFORM_API __declspec(dllimport)
#endif
#else
#define VORN_PLATFORM_API __attribute__((visibility("default")))
#endif

// VORN_PLATFORM_DEFAULTS_API marks the configuration functions of the
// default services (DefaultSettings.h, DefaultTrace.h): the services
// library's exports, or for a host of the class over C inline code of the
// host's own over the C surface (DefaultSettingsOverC.h,
// DefaultTraceOverC.h), which stays out of its dynamic symbol table.
#if defined(PRIDC_CLASS_OVER_C) && !defined(VORN_PLATFORM_BUILDING_SERVICES)
#define VORN_PLATFORM_HOST_BEGIN inline namespace pridc_host {
#define VORN_PLATFORM_HOST_END }
#if defined(__GNUC__) && !defined(_WIN32)
#define VORN_PLATFORM_DEFAULTS_API inline __attribute__((visibility("hidden")))
#else
#define VORN_PLATFORM_DEFAULTS_API inline
#endif
#else
#define VORN_PLATFORM_HOST_BEGIN
#define VORN_PLATFORM_HOST_END
#define VORN_PLATFORM_DEFAULTS_API VORN_PLATFORM_API
#endif

#endif  // VORN_PLATFORM_EXPORT_H_
