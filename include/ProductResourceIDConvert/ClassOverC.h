#ifndef PRODUCT_RESOURCE_ID_CONVERT_CLASS_OVER_C_H_
#define PRODUCT_RESOURCE_ID_CONVERT_CLASS_OVER_C_H_

// Which vORNsac::ProductResourceIDConvert a translation unit sees: the class
// of libProductResourceIDConvert, or the same class as inline code over the
// C surface (ProductResourceIDConvertOverC.h), for hosts that cannot link the
// C++ class because they are built with another compiler or another C++
// run-time than the libraries.
//
// A host asks for the class over C by defining PRIDC_CLASS_OVER_C. Code
// built with Microsoft's compiler gets it without asking, as it can never
// link the class, which is built with MinGW and its C++ run-time; such code
// defines PRIDC_CLASS_LINKED to see the linked class all the same (against a
// converter built with Microsoft's compiler). The libraries' own sources
// always see the linked class.
//
// Every translation unit of one host module must see the same choice.

#if !defined(PRIDC_CLASS_OVER_C) && defined(_MSC_VER) && !defined(PRIDC_CLASS_LINKED) && \
    !defined(PRIDC_BUILDING_LIBRARY) && !defined(PRIDC_C_BUILDING_LIBRARY) &&            \
    !defined(VORN_PLATFORM_BUILDING_SERVICES)
#define PRIDC_CLASS_OVER_C 1
#endif

#endif  // PRODUCT_RESOURCE_ID_CONVERT_CLASS_OVER_C_H_
