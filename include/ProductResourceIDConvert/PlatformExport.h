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
#if defined(_WIN32)
#if defined(VORN_PLATFORM_BUILDING_SERVICES)
#define VORN_PLATFORM_API __declspec(dllexport)
#else
#define VORN_PLATFORM_API __declspec(dllimport)
#endif
#else
#define VORN_PLATFORM_API __attribute__((visibility("default")))
#endif

#endif  // VORN_PLATFORM_EXPORT_H_
