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
// (HostServicesOverC.h). For it they are plain definitions of the module
// that includes the headers: not imported on Windows, and hidden on ELF, so
// that the libraries, which define and call the same names, never bind to
// them by name. A host whose services live in a library of its own defines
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

#endif  // VORN_PLATFORM_EXPORT_H_
