#ifndef PRODUCT_RESOURCE_ID_CONVERT_EXPORT_H_
#define PRODUCT_RESOURCE_ID_CONVERT_EXPORT_H_

// PRIDC_EXPORT marks what libProductResourceIDConvert exports. The library is
// built with hidden visibility and PRIDC_BUILDING_LIBRARY defined; hosts see
// the same symbols as imports. A static build's library and hosts define
// PRIDC_STATIC (its CMake and pkg-config files give it): nothing is imported.
#if defined(_WIN32)
#if defined(PRIDC_STATIC)
#define PRIDC_EXPORT
#elif defined(PRIDC_BUILDING_LIBRARY)
#define PRIDC_EXPORT __declspec(dllexport)
#else
#define PRIDC_EXPORT __declspec(dllimport)
#endif
#else
#define PRIDC_EXPORT __attribute__((visibility("default")))
#endif

#endif  // PRODUCT_RESOURCE_ID_CONVERT_EXPORT_H_
