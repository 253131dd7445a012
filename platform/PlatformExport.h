#ifndef VORN_PLATFORM_EXPORT_H_
#define VORN_PLATFORM_EXPORT_H_

// VORN_PLATFORM_API gives the platform service classes default visibility, so
// that they resolve across shared objects whichever side defines them: the
// host executable, a host library, or libProductResourceIDConvertPlatform.
#if defined(_WIN32)
#define VORN_PLATFORM_API
#else
#define VORN_PLATFORM_API __attribute__((visibility("default")))
#endif

#endif  // VORN_PLATFORM_EXPORT_H_
