#ifndef PRODUCT_RESOURCE_ID_CONVERT_EXPORT_H_
#define PRODUCT_RESOURCE_ID_CONVERT_EXPORT_H_

// PRIDC_EXPORT marks what libProductResourceIDConvert exports. The library is
// built with hidden visibility and PRIDC_BUILDING_LIBRARY defined; hosts see
// the same symbols as imports.
#if defined(_WIN32)
#if defined(PRIDC_BUILDING_LIBRARY)
#define PRIDC_EXPORT __declspec(dllexport)
#else
#define PRIDC_EXPORT __declspec(dllimport)
#endif
#else
#define PRIDC_EXPORT __attribute__((visibility("default")))
#endif

#endif  // PRODUCT_RESOURCE_ID_CONVERT_EXPORT_H_
