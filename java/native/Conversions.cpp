// The conversions and the batches: each native method of Glue copies its
// Java arrays into memory of its own, makes one call of the C surface on
// it, and copies the results back, so that a trace or settings callback may
// call into Java. The one exception is a batch of DNs while no trace record
// goes to Java: it reads the DNs and writes the IDs in place, in critical
// regions that each chunk of the package's keeps short.

#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>

#include "Glue.h"
#include "ProductResourceIDConvertC.h"
#include "productresourceidconvert_Glue.h"

namespace {

using pridc_jni::bytesOf;
using pridc_jni::failWith;

// Room on the stack for the text of most calls; longer text goes on the heap.
constexpr std::size_t kStackText = 256;

// An array of `count` T, uninitialised; null when memory ran out.
template <typename T>
[[nodiscard]] std::unique_ptr<T[]> scratch(std::size_t count) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[count > 0 ? count : 1]);
}

// `length` bytes of a Java byte[], in `stack` when they fit and on the heap
// otherwise.
class TextIn {
 public:
  TextIn(JNIEnv* env, jbyteArray array, jint length)
      : m_size(static_cast<std::size_t>(length)), m_data(m_stack) {
    if (m_size > sizeof m_stack) {
      m_heap = scratch<char>(m_size);
      m_data = m_heap.get();
    }
    if (m_data != nullptr)
      env->GetByteArrayRegion(array, 0, length, reinterpret_cast<jbyte*>(m_data));
  }
  TextIn(const TextIn&) = delete;
  TextIn& operator=(const TextIn&) = delete;
  ~TextIn() = default;

  // False when memory for the text ran out.
  [[nodiscard]] bool ok() const { return m_data != nullptr; }
  [[nodiscard]] const char* data() const { return m_data; }
  [[nodiscard]] std::size_t size() const { return m_size; }

 private:
  std::size_t m_size;
  char m_stack[kStackText];
  std::unique_ptr<char[]> m_heap;
  char* m_data;
};

using DevIdToDn = int(PRIDC_CALL*)(std::uint32_t, char*, std::size_t, std::size_t*);
using DnToDevId = int(PRIDC_CALL*)(const char*, std::size_t, std::uint32_t*);
using DnToDn = int(PRIDC_CALL*)(const char*, std::size_t, char*, std::size_t, std::size_t*);
using Parameter = int(PRIDC_CALL*)(char*, std::size_t, std::size_t*);

[[nodiscard]] jint devIdToDn(JNIEnv* env, DevIdToDn convert, jint deviceId, jbyteArray out) {
  char dn[PRIDC_DEVID_DN_MAX + 1];
  std::size_t length = 0;
  const int status = convert(static_cast<std::uint32_t>(deviceId), dn, sizeof dn, &length);
  if (status != PRIDC_OK) return status;
  env->SetByteArrayRegion(out, 0, static_cast<jsize>(length), reinterpret_cast<const jbyte*>(dn));
  return static_cast<jint>(length);
}

[[nodiscard]] jlong dnToDevId(JNIEnv* env, DnToDevId convert, jbyteArray dn, jint length) {
  const TextIn text(env, dn, length);
  if (!text.ok()) return PRIDC_E_MEMORY;
  std::uint32_t id = 0;
  const int status = convert(text.data(), text.size(), &id);
  return status == PRIDC_OK ? static_cast<jlong>(id) : status;
}

// Text out of `call(buffer, size, &length)`, which follows the C surface's
// rules of text out, into a new byte[]: in `size` bytes first, and when
// that is too small, in what the first call said it needs.
template <typename Call>
[[nodiscard]] jbyteArray textOut(JNIEnv* env, std::size_t size, Call&& call) {
  char stack[kStackText];
  std::unique_ptr<char[]> heap;
  char* buffer = stack;
  if (size > sizeof stack) {
    heap = scratch<char>(size);
    buffer = heap.get();
    if (buffer == nullptr) return failWith(PRIDC_E_MEMORY);
  }
  std::size_t length = 0;
  int status = call(buffer, size, &length);
  if (status == PRIDC_E_BUFFER) {
    size = length + 1;
    heap = scratch<char>(size);
    buffer = heap.get();
    if (buffer == nullptr) return failWith(PRIDC_E_MEMORY);
    status = call(buffer, size, &length);
  }
  if (status != PRIDC_OK) return failWith(status);
  return bytesOf(env, std::string_view(buffer, length));
}

[[nodiscard]] jbyteArray dnToDn(JNIEnv* env, DnToDn convert, jbyteArray dn, jint length) {
  const TextIn text(env, dn, length);
  if (!text.ok()) return failWith(PRIDC_E_MEMORY);
  // This product's rule gives the DN back as it is: its length and a NUL
  // hold the result, and the conversion (with its traces) runs once.
  return textOut(env, text.size() + 1, [&](char* buffer, std::size_t size, std::size_t* written) {
    return convert(text.data(), text.size(), buffer, size, written);
  });
}

[[nodiscard]] jbyteArray parameter(JNIEnv* env, Parameter get) {
  return textOut(env, 64, [&](char* buffer, std::size_t size, std::size_t* written) {
    return get(buffer, size, written);
  });
}

using DnsToDevIds = int(PRIDC_CALL*)(const char*, std::size_t, char, std::uint32_t*, int*,
                                     std::size_t, std::size_t*);

// The DNs of a chunk of IDs, one after the other with nothing between them,
// straight into the Java array `dns`, and the length of each into
// `lengths`, so that Java makes each String without looking for its end. A
// call of the single form for each ID costs no more than the batch form and
// a pass that finds where each DN ends. In critical regions: once the
// converter exists no callback of the library runs here, and should one run
// (for a converter that other code of the process destroyed) it calls no
// Java (CriticalScope).
[[nodiscard]] jint devIdsToDns(JNIEnv* env, DevIdToDn convert, jlongArray deviceIds, jint offset,
                               jint count, jbyteArray dns, jbyteArray lengths) {
  const auto n = static_cast<std::size_t>(count);
  const auto given = scratch<jlong>(n);
  if (!given) return PRIDC_E_MEMORY;
  env->GetLongArrayRegion(deviceIds, offset, count, given.get());
  auto* const text = static_cast<char*>(env->GetPrimitiveArrayCritical(dns, nullptr));
  if (text == nullptr) return PRIDC_E_MEMORY;
  auto* const ends = static_cast<jbyte*>(env->GetPrimitiveArrayCritical(lengths, nullptr));
  if (ends == nullptr) {
    env->ReleasePrimitiveArrayCritical(dns, text, JNI_ABORT);
    return PRIDC_E_MEMORY;
  }
  // Room for every DN and the NUL after the last: Java gives
  // PRIDC_DEVID_DN_MAX bytes for each ID and one more.
  const std::size_t size = n * PRIDC_DEVID_DN_MAX + 1;
  std::size_t used = 0;
  int status = PRIDC_OK;
  {
    const pridc_jni::CriticalScope critical;
    for (std::size_t i = 0; i < n && status == PRIDC_OK; ++i) {
      std::size_t length = 0;
      // Each ID is in 0 ... 2^32-1: the package checked them all before.
      status = convert(static_cast<std::uint32_t>(given[i]), text + used, size - used, &length);
      ends[i] = static_cast<jbyte>(length);
      used += length;
    }
  }
  env->ReleasePrimitiveArrayCritical(lengths, ends, 0);
  env->ReleasePrimitiveArrayCritical(dns, text, 0);
  return status == PRIDC_OK ? static_cast<jint>(used) : status;
}

// dnsToDevIds below, on the Java arrays themselves: the copies of a batch's
// DNs and IDs cost as much as a tenth of its time. Callbacks of the library
// call no Java meanwhile (CriticalScope), which they need not while no
// trace record goes there; one that the trace turned on meanwhile drops
// the records of the chunk.
[[nodiscard]] jlong dnsToDevIdsInPlace(JNIEnv* env, DnsToDevIds convert, jbyteArray dns,
                                       jint length, jint count, jlongArray deviceIds, jint offset,
                                       jboolean replace, jlong whenRefused) {
  const auto n = static_cast<std::size_t>(count);
  const auto ids = scratch<std::uint32_t>(n);
  std::unique_ptr<int[]> statuses;
  if (replace) statuses = scratch<int>(n);
  if (!ids || (replace && !statuses)) return PRIDC_E_MEMORY;
  std::size_t firstFailed = n;
  int status = PRIDC_E_MEMORY;
  if (void* text = env->GetPrimitiveArrayCritical(dns, nullptr)) {
    {
      const pridc_jni::CriticalScope critical;
      status = convert(static_cast<const char*>(text), static_cast<std::size_t>(length),
                       productresourceidconvert_Glue_DELIMITER, ids.get(), statuses.get(), n,
                       &firstFailed);
    }
    env->ReleasePrimitiveArrayCritical(dns, text, JNI_ABORT);
  }
  if (status != PRIDC_OK && status != PRIDC_E_CONVERSION) return status;
  if (!replace && status == PRIDC_E_CONVERSION) return static_cast<jlong>(firstFailed);
  auto* const results = static_cast<jlong*>(env->GetPrimitiveArrayCritical(deviceIds, nullptr));
  if (results == nullptr) return PRIDC_E_MEMORY;
  jlong* const out = results + offset;
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = replace && statuses[i] != PRIDC_OK ? whenRefused : static_cast<jlong>(ids[i]);
  }
  env->ReleasePrimitiveArrayCritical(deviceIds, results, 0);
  return count;
}

[[nodiscard]] jlong dnsToDevIds(JNIEnv* env, DnsToDevIds convert, jbyteArray dns, jint length,
                                jint count, jlongArray deviceIds, jint offset, jboolean replace,
                                jlong whenRefused) {
  if (!pridc_jni::traceToJava()) {
    return dnsToDevIdsInPlace(env, convert, dns, length, count, deviceIds, offset, replace,
                              whenRefused);
  }
  const auto n = static_cast<std::size_t>(count);
  const TextIn text(env, dns, length);
  const auto ids = scratch<std::uint32_t>(n);
  std::unique_ptr<int[]> statuses;
  if (replace) statuses = scratch<int>(n);
  const auto results = scratch<jlong>(n);
  if (!text.ok() || !ids || (replace && !statuses) || !results) return PRIDC_E_MEMORY;
  std::size_t firstFailed = n;
  const int status = convert(text.data(), text.size(), productresourceidconvert_Glue_DELIMITER,
                             ids.get(), statuses.get(), n, &firstFailed);
  if (status != PRIDC_OK && status != PRIDC_E_CONVERSION) return status;
  if (!replace && status == PRIDC_E_CONVERSION) return static_cast<jlong>(firstFailed);
  for (std::size_t i = 0; i < n; ++i) {
    results[i] = replace && statuses[i] != PRIDC_OK ? whenRefused : static_cast<jlong>(ids[i]);
  }
  env->SetLongArrayRegion(deviceIds, offset, count, results.get());
  return count;
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL Java_productresourceidconvert_Glue_devIdToFdn(JNIEnv* env, jclass /*glue*/,
                                                                     jint deviceId, jbyteArray dn) {
  return devIdToDn(env, pridc_devid_to_fdn, deviceId, dn);
}

JNIEXPORT jint JNICALL Java_productresourceidconvert_Glue_devIdToResDn(JNIEnv* env, jclass /*glue*/,
                                                                       jint deviceId,
                                                                       jbyteArray dn) {
  return devIdToDn(env, pridc_devid_to_resdn, deviceId, dn);
}

JNIEXPORT jlong JNICALL Java_productresourceidconvert_Glue_fdnToDevId(JNIEnv* env, jclass /*glue*/,
                                                                      jbyteArray dn, jint length) {
  return dnToDevId(env, pridc_fdn_to_devid, dn, length);
}

JNIEXPORT jlong JNICALL Java_productresourceidconvert_Glue_resDnToDevId(JNIEnv* env,
                                                                        jclass /*glue*/,
                                                                        jbyteArray dn,
                                                                        jint length) {
  return dnToDevId(env, pridc_resdn_to_devid, dn, length);
}

JNIEXPORT jbyteArray JNICALL Java_productresourceidconvert_Glue_resDnToFdn(JNIEnv* env,
                                                                           jclass /*glue*/,
                                                                           jbyteArray resDn,
                                                                           jint length) {
  return dnToDn(env, pridc_resdn_to_fdn, resDn, length);
}

JNIEXPORT jbyteArray JNICALL Java_productresourceidconvert_Glue_fdnToResDn(JNIEnv* env,
                                                                           jclass /*glue*/,
                                                                           jbyteArray fdn,
                                                                           jint length) {
  return dnToDn(env, pridc_fdn_to_resdn, fdn, length);
}

JNIEXPORT jbyteArray JNICALL Java_productresourceidconvert_Glue_dnSeparator(JNIEnv* env,
                                                                            jclass /*glue*/) {
  return parameter(env, pridc_dn_separator);
}

JNIEXPORT jbyteArray JNICALL Java_productresourceidconvert_Glue_localNm(JNIEnv* env,
                                                                        jclass /*glue*/) {
  return parameter(env, pridc_local_nm);
}

JNIEXPORT jint JNICALL Java_productresourceidconvert_Glue_devIdsToDns(
    JNIEnv* env, jclass /*glue*/, jboolean fdn, jlongArray deviceIds, jint offset, jint count,
    jbyteArray dns, jbyteArray lengths) {
  return devIdsToDns(env, fdn ? pridc_devid_to_fdn : pridc_devid_to_resdn, deviceIds, offset, count,
                     dns, lengths);
}

JNIEXPORT jlong JNICALL Java_productresourceidconvert_Glue_dnsToDevIds(
    JNIEnv* env, jclass /*glue*/, jboolean fdn, jbyteArray dns, jint length, jint count,
    jlongArray deviceIds, jint offset, jboolean replace, jlong whenRefused) {
  return dnsToDevIds(env, fdn ? pridc_fdns_to_devids : pridc_resdns_to_devids, dns, length, count,
                     deviceIds, offset, replace, whenRefused);
}

}  // extern "C"
