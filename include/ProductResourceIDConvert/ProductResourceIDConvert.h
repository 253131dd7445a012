#ifndef PRODUCT_RESOURCE_ID_CONVERT_H_
#define PRODUCT_RESOURCE_ID_CONVERT_H_

// The process-wide converter between the three names of a managed object:
// the resource DN, the FDN and the 32-bit device ID.
//
//   vORNsac::ProductResourceIDConvert* cvt =
//       vORNsac::ProductResourceIDConvert::instance();
//   std::string fdn;
//   cvt->AdpDevID2FDN(42, fdn);          // fdn == "NE=42"
//   unsigned int id = 0;
//   cvt->AdpFDN2DevID("NE=42", id);      // id == 42
//   vORNsac::ProductResourceIDConvert::destroy();
//
// The first instance() reads the DN separator ("/vorn/eam/dn_separator",
// default ",") and the DN of the local NM ("/vorn/eam/dn_localne", default
// "OS=1") from the host's settings service. Diagnostics go to the host's
// trace service. The conversions take no lock and may run on any number of
// threads; instance() and destroy() serialise on one static lock. Results are
// integer codes, 0 for success and -1 for failure; nothing is thrown by the
// library itself, but exceptions of the services or of memory allocation
// pass through.
//
// A host built with another compiler or C++ run-time than the libraries
// (Microsoft's compiler, libc++) cannot link this class. With
// PRIDC_CLASS_OVER_C defined, and by default under Microsoft's compiler, this
// header declares the same class as inline code over the C surface instead
// (ProductResourceIDConvertOverC.h), and the host links the C library; with
// PRIDC_HOST_SERVICES as well, the host's own trace and settings services
// are handed to the library (HostServicesOverC.h).

#include "ClassOverC.h"

#if defined(PRIDC_CLASS_OVER_C)
#include "ProductResourceIDConvertOverC.h"
#else

#include <list>
#include <string>

#include <ace/Thread_Mutex.h>

#include "ProductResourceIDConvertExport.h"

namespace vORNsac {

class PRIDC_EXPORT ProductResourceIDConvert {
 public:
  // --- Lifecycle ---------------------------------------------------------

  // Returns the one converter, creating and initialising it on the first
  // call. Returns null only when the static lock cannot be taken.
  static ProductResourceIDConvert* instance();

  // Deletes the converter, if there is one, so that the next instance()
  // builds and initialises a fresh one. When the trace service throws from
  // the destructor's function trace, the converter is gone all the same.
  // REQUIRES: no thread still uses a pointer obtained before the call.
  static void destroy();

  // Reads the parameters unless they were read already; `arg` is unused.
  // Always returns 0.
  long initialize(void* arg);

  // Traces only; the converter stays usable. Always returns 0.
  long finalize();

  // Member-wise copies of the two parameters; no trace, no static state.
  ProductResourceIDConvert(const ProductResourceIDConvert& other);
  ProductResourceIDConvert& operator=(const ProductResourceIDConvert& other);

  // --- Network-element parameters -----------------------------------------

  // The separator between DN components ("," unless configured).
  std::string GetNEDNSeparator() const;
  // The DN of the local NM ("OS=1" unless configured).
  std::string GetLocalNM() const;

  // --- Resource DN and FDN ------------------------------------------------

  // Product hooks. This product's rule is the identity: the output is the
  // input. Both return 0.
  long resourceId2Fdn(const std::string& resourceId, std::string& fdn);
  long fdn2ResourceId(const std::string& fdn, std::string& resourceId);

  // Adapter entry points around the hooks, traced at level 1. Return 0, or
  // -1 when the hook fails.
  int AdpResDN2FDN(const std::string& strResDN, std::string& strFdn);
  int AdpFDN2ResDN(const std::string& strFdn, std::string& strResDN);

  // --- Device ID ----------------------------------------------------------
  //
  // A device-ID conversion that succeeds traces nothing and calls no
  // service: no record, no checkValid, no function trace, no lookup. Only a
  // DN that yields no device ID is traced (level 5, naming the DN). Other
  // ways into the library convert by the class's own rules without calling
  // it (the C surface's batches and its calls from a device ID, ridconv),
  // and hand it only a DN that fails, for its records: they rely on this
  // promise, so that every way in gives the same results and the same
  // records.

  // Writes the one-component DN of `devId` ("NE=42", "OS=1", "EMS=...",
  // "ONE=..."), the keyword chosen by the ID's range; the number is written
  // as signed 32-bit decimal, so 4294967295 gives "NE=-1". Always 0.
  int AdpDevID2FDN(unsigned int devId, std::string& strFdn);
  int AdpDevID2ResDN(const unsigned int& devId, std::string& strResDN);

  // Reads the number after the first "=" of the DN's first non-empty
  // component (split at the DN separator). The number is decimal with an
  // optional sign and may be written signed ("-1") or unsigned
  // ("4294967295"); text after the digits is ignored and no digits read as
  // 0. Returns -1 with `devId` 0 when there is no component, it has no "=",
  // or the number lies outside -2147483648 ... 4294967295.
  int AdpResDN2DevID(const std::string& strResDN, unsigned int& devId);
  int AdpFDN2DevID(const std::string& strFdn, unsigned int& devId);

 private:
  ProductResourceIDConvert();
  // Lets what the trace service throws pass, as every other operation does,
  // instead of ending the process.
  ~ProductResourceIDConvert() noexcept(false);

  // Loads both parameters from the settings service; returns the code of
  // the second lookup.
  int GetNEParameterFromXml();

  // The two text helpers are here for the export list alone: the class has
  // always exported them, and nothing in the library calls them. Neither
  // uses member data, traces or fails.
  //
  // Splits `text` at `separator` into its non-empty components, in order,
  // in place of what `tokens` held. An empty separator gives no components.
  void CvtString2List(const std::string& text, std::list<std::string>& tokens,
                      const std::string& separator);
  // Joins `values` in signed decimal with `separator`, in place of what
  // `text` held; a -1 after the first value ends the list.
  void CvtList2String(const std::list<int>& values, std::string& text,
                      const std::string& separator);

  static ProductResourceIDConvert* _instance;
  static ACE_Thread_Mutex m_mutex;

  // The C surface hands out copies by handle and deletes them when released.
  friend struct ProductResourceIDConvertCopies;

  std::string m_strNEDNSeparator;
  std::string m_strLocalNM;
};

}  // namespace vORNsac

#endif  // PRIDC_CLASS_OVER_C

#endif  // PRODUCT_RESOURCE_ID_CONVERT_H_
