// The converter by handle: each of the class's public operations on the one
// converter or a copy of it, for a C++ layer over the C surface.

#include <cstdint>
#include <string>

#include "ProductResourceIDConvert.h"
#include "ProductResourceIDConvertC.h"
#include "Surface.h"

namespace vORNsac {

// The class's destructor is private; copies made for the surface's callers
// are deleted here, with the destructor's function trace.
struct ProductResourceIDConvertCopies {
  // The destructor's trace may throw out of this delete, with the memory freed all the same, so
  // the call belongs inside guarded.
  static void release(ProductResourceIDConvert* copy) { delete copy; }
};

}  // namespace vORNsac

namespace {

using pridc_c::guarded;
using pridc_c::ProductResourceIDConvert;
using pridc_c::TextOut;

// A handle is the object's address.
[[nodiscard]] ProductResourceIDConvert* objectOf(pridc_converter* handle) {
  // The cast checks nothing: the handle must come from handleOf and its object must still be
  // alive. Null stays null, so callers test the handle before they dereference the result.
  return reinterpret_cast<ProductResourceIDConvert*>(handle);
}
[[nodiscard]] const ProductResourceIDConvert* objectOf(const pridc_converter* handle) {
  return reinterpret_cast<const ProductResourceIDConvert*>(handle);
}
[[nodiscard]] pridc_converter* handleOf(ProductResourceIDConvert* object) {
  return reinterpret_cast<pridc_converter*>(object);
}

// Runs `member(object, text)`, which returns the member's code, and gives
// the text by the rules of text out: PRIDC_E_CONVERSION when the code is -1.
template <typename Result, typename Member>
[[nodiscard]] int textCall(pridc_converter* handle, const TextOut& out, Result* result,
                           Member&& member) {
  // Checked before the guard is entered, so a refused call runs no member and leaves *result as
  // the caller had it.
  if (handle == nullptr || !out.valid()) {
    out.clear();
    return PRIDC_E_ARGUMENT;
  }
  const int status = guarded([&] {
    std::string text;
    const Result code = member(*objectOf(handle), text);
    // Stored before the text is written, so the caller has the member's own code even when the
    // buffer turns out too small.
    if (result != nullptr) *result = code;
    // The text is written whatever the code is, so what a failing member left in it still reaches
    // the caller.
    const int written = out.write(text);
    // A failed conversion outranks a short buffer: code -1 with a text that does not fit gives
    // PRIDC_E_CONVERSION, not PRIDC_E_BUFFER. Codes other than -1, say 1, count as converted here
    // and are visible through result alone.
    return code == -1 ? PRIDC_E_CONVERSION : written;
  });
  // guarded can still report a failure after the lambda has written its text, for instance when a
  // host's leave callback failed. The output is cleared then, while *result keeps the member's
  // code. The three statuses let through are those that come with output of their own.
  if (status != PRIDC_OK && status != PRIDC_E_BUFFER && status != PRIDC_E_CONVERSION) out.clear();
  return status;
}

// The same for a member that takes text in: it is copied into the string
// the member takes, inside the guard.
template <typename Result, typename Member>
[[nodiscard]] int textInCall(pridc_converter* handle, const char* text, std::size_t textLength,
                             const TextOut& out, Result* result, Member&& member) {
  std::string_view given;
  // This settles the text argument alone; a null handle or an invalid output is refused by
  // textCall.
  if (!pridc_c::textIn(text, textLength, given)) {
    out.clear();
    return PRIDC_E_ARGUMENT;
  }
  return textCall(handle, out, result, [&](ProductResourceIDConvert& object, std::string& output) {
    // Built here rather than before textCall, so that running out of memory for the copy becomes a
    // status and no exception crosses the C boundary.
    const std::string input(given);
    return member(object, input, output);
  });
}

using DnToDevId = int (ProductResourceIDConvert::*)(const std::string&, unsigned int&);

// Converts a DN through the given member function, so that both DN kinds share one path. The ID is
// 0 after every refusal or failure as a whole; after PRIDC_E_CONVERSION it is whatever the member
// left in id.
[[nodiscard]] int dnToDevId(pridc_converter* handle, DnToDevId member, const char* dn,
                            std::size_t dnLength, std::uint32_t* deviceId, int* result) {
  // Tested ahead of the other arguments because the ID is zeroed before they are looked at.
  if (deviceId == nullptr) return PRIDC_E_ARGUMENT;
  *deviceId = 0;
  std::string_view given;
  if (handle == nullptr || !pridc_c::textIn(dn, dnLength, given)) return PRIDC_E_ARGUMENT;
  const int status = guarded([&] {
    const std::string text(given);
    unsigned int id = 0;
    const int code = (objectOf(handle)->*member)(text, id);
    *deviceId = id;
    if (result != nullptr) *result = code;
    // The same rule as in textCall: -1 alone is a failed conversion, and any other code gives
    // PRIDC_OK with the code in *result.
    return code == -1 ? PRIDC_E_CONVERSION : PRIDC_OK;
  });
  // The lambda may have stored an ID before guarded found the call to have failed, so the zero is
  // restored.
  if (status != PRIDC_OK && status != PRIDC_E_CONVERSION) *deviceId = 0;
  return status;
}

// Reads one of the object's strings through its getter. There is no member code to pass on, so the
// status tells everything. The getter returns a copy, which may need memory, hence the call inside
// the guard.
[[nodiscard]] int parameter(const pridc_converter* handle,
                            std::string (ProductResourceIDConvert::*getter)() const,
                            const TextOut& out) {
  if (handle == nullptr || !out.valid()) {
    out.clear();
    return PRIDC_E_ARGUMENT;
  }
  const int status = guarded([&] { return out.write((objectOf(handle)->*getter)()); });
  if (status != PRIDC_OK && status != PRIDC_E_BUFFER) out.clear();
  return status;
}

}  // namespace

extern "C" {

int PRIDC_CALL pridc_converter_instance(pridc_converter** converter) {
  if (converter == nullptr) return PRIDC_E_ARGUMENT;
  *converter = nullptr;
  // Kept outside the lambda so that the handle is handed out on the guard's final status: when the
  // call fails after the object was obtained, *converter stays null.
  ProductResourceIDConvert* made = nullptr;
  const int status = guarded([&] {
    made = pridc_c::freshInstance();
    return made != nullptr ? PRIDC_OK : PRIDC_E_INTERNAL;
  });
  if (status == PRIDC_OK) *converter = handleOf(made);
  return status;
}

// Takes no handle, because it concerns the process's one converter; a copy is given back through
// pridc_converter_release.
int PRIDC_CALL pridc_converter_destroy(void) {
  return guarded([] {
    pridc_c::destroyConverter();
    return PRIDC_OK;
  });
}

// The copy takes over the parameters that the source holds, without asking the settings service.
// The caller owns it and ends it with pridc_converter_release.
int PRIDC_CALL pridc_converter_copy(const pridc_converter* from, pridc_converter** copy) {
  if (copy == nullptr) return PRIDC_E_ARGUMENT;
  *copy = nullptr;
  if (from == nullptr) return PRIDC_E_ARGUMENT;
  return guarded([&] {
    *copy = handleOf(new ProductResourceIDConvert(*objectOf(from)));
    return PRIDC_OK;
  });
}

// Memberwise assignment: the target's parameters are replaced by the source's, and the same handle
// on both sides changes nothing.
int PRIDC_CALL pridc_converter_assign(pridc_converter* to, const pridc_converter* from) {
  if (to == nullptr || from == nullptr) return PRIDC_E_ARGUMENT;
  return guarded([&] {
    *objectOf(to) = *objectOf(from);
    return PRIDC_OK;
  });
}

// The process's converter is refused, since deleting it here would leave its published pointer
// dangling; pridc_converter_destroy ends that one. When the destructor's trace throws, the guard
// reports a failure although the memory is already freed, so the handle must not be used or
// released again.
int PRIDC_CALL pridc_converter_release(pridc_converter* copy) {
  if (copy == nullptr || pridc_c::isConverter(objectOf(copy))) return PRIDC_E_ARGUMENT;
  return guarded([&] {
    vORNsac::ProductResourceIDConvertCopies::release(objectOf(copy));
    return PRIDC_OK;
  });
}

// Whether parameters were read is one flag for the process, not for each object. While it is set,
// a call on a copy returns 0 and reads nothing; after pridc_converter_destroy has cleared it, the
// same call reads the parameters into that copy. The member's code goes to *result and does not
// affect the status.
int PRIDC_CALL pridc_converter_initialize(pridc_converter* converter, void* arg, long* result) {
  if (converter == nullptr) return PRIDC_E_ARGUMENT;
  return guarded([&] {
    const long code = objectOf(converter)->initialize(arg);
    if (result != nullptr) *result = code;
    return PRIDC_OK;
  });
}

// The member traces the call and returns 0; the object is neither freed nor reset, so its handle
// stays usable.
int PRIDC_CALL pridc_converter_finalize(pridc_converter* converter, long* result) {
  if (converter == nullptr) return PRIDC_E_ARGUMENT;
  return guarded([&] {
    const long code = objectOf(converter)->finalize();
    if (result != nullptr) *result = code;
    return PRIDC_OK;
  });
}

// Gives the separator stored in this object, with no new lookup, so a copy may answer differently
// from the converter.
int PRIDC_CALL pridc_converter_dn_separator(const pridc_converter* converter, char* buffer,
                                            size_t size, size_t* length) {
  return parameter(converter, &ProductResourceIDConvert::GetNEDNSeparator, {buffer, size, length});
}

int PRIDC_CALL pridc_converter_local_nm(const pridc_converter* converter, char* buffer, size_t size,
                                        size_t* length) {
  return parameter(converter, &ProductResourceIDConvert::GetLocalNM, {buffer, size, length});
}

// Goes through the class's own method, unlike pridc_devid_to_fdn, which writes the DN directly
// once the converter exists. The caller thus gets the member's own code.
int PRIDC_CALL pridc_converter_devid_to_fdn(pridc_converter* converter, uint32_t device_id,
                                            char* buffer, size_t size, size_t* length,
                                            int* result) {
  return textCall(converter, {buffer, size, length}, result,
                  [&](ProductResourceIDConvert& object, std::string& dn) {
                    return object.AdpDevID2FDN(device_id, dn);
                  });
}

int PRIDC_CALL pridc_converter_devid_to_resdn(pridc_converter* converter, uint32_t device_id,
                                              char* buffer, size_t size, size_t* length,
                                              int* result) {
  return textCall(converter, {buffer, size, length}, result,
                  [&](ProductResourceIDConvert& object, std::string& dn) {
                    const unsigned int id = device_id;
                    return object.AdpDevID2ResDN(id, dn);
                  });
}

int PRIDC_CALL pridc_converter_fdn_to_devid(pridc_converter* converter, const char* fdn,
                                            size_t fdn_length, uint32_t* device_id, int* result) {
  return dnToDevId(converter, &ProductResourceIDConvert::AdpFDN2DevID, fdn, fdn_length, device_id,
                   result);
}

int PRIDC_CALL pridc_converter_resdn_to_devid(pridc_converter* converter, const char* resdn,
                                              size_t resdn_length, uint32_t* device_id,
                                              int* result) {
  return dnToDevId(converter, &ProductResourceIDConvert::AdpResDN2DevID, resdn, resdn_length,
                   device_id, result);
}

int PRIDC_CALL pridc_converter_resdn_to_fdn(pridc_converter* converter, const char* resdn,
                                            size_t resdn_length, char* buffer, size_t size,
                                            size_t* length, int* result) {
  return textInCall(converter, resdn, resdn_length, {buffer, size, length}, result,
                    [](ProductResourceIDConvert& object, const std::string& input,
                       std::string& output) { return object.AdpResDN2FDN(input, output); });
}

int PRIDC_CALL pridc_converter_fdn_to_resdn(pridc_converter* converter, const char* fdn,
                                            size_t fdn_length, char* buffer, size_t size,
                                            size_t* length, int* result) {
  return textInCall(converter, fdn, fdn_length, {buffer, size, length}, result,
                    [](ProductResourceIDConvert& object, const std::string& input,
                       std::string& output) { return object.AdpFDN2ResDN(input, output); });
}

// The type of result fixes the type in which textCall holds the code: long here and in
// pridc_converter_fdn_to_resource_id, int for the DN conversions above. This works for a null
// result too, as the pointer's type is enough.
int PRIDC_CALL pridc_converter_resource_id_to_fdn(pridc_converter* converter,
                                                  const char* resource_id, size_t length_in,
                                                  char* buffer, size_t size, size_t* length,
                                                  long* result) {
  return textInCall(converter, resource_id, length_in, {buffer, size, length}, result,
                    [](ProductResourceIDConvert& object, const std::string& input,
                       std::string& output) { return object.resourceId2Fdn(input, output); });
}

int PRIDC_CALL pridc_converter_fdn_to_resource_id(pridc_converter* converter, const char* fdn,
                                                  size_t length_in, char* buffer, size_t size,
                                                  size_t* length, long* result) {
  return textInCall(converter, fdn, length_in, {buffer, size, length}, result,
                    [](ProductResourceIDConvert& object, const std::string& input,
                       std::string& output) { return object.fdn2ResourceId(input, output); });
}

}  // extern "C"
