// The host's services in Java: the glue's settings lookup and trace service
// are the library's callbacks, and ask the package's Settings and Trace
// classes on the thread that converts. Whatever Java throws there is caught
// there; a callback never lets a Java exception stay pending, and never
// makes a conversion fail because of the trace.

#include <jni.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "Glue.h"
#include "ProductResourceIDConvertC.h"
#include "productresourceidconvert_Glue.h"

namespace {

// The Java side of each service, found when the package first needs it
// (Glue.useSettings, Glue.traceToJava) and kept for the life of the JVM: a
// callback sees it once `found` is.
struct SettingsSide {
  jclass settings = nullptr;
  jmethodID lookup = nullptr;      // static byte[] lookup(byte[] key)
  jobject lookupFailed = nullptr;  // Settings.FAILED
  std::atomic<bool> found{false};
};
SettingsSide g_settings;

struct TraceSide {
  jclass trace = nullptr;
  jmethodID isLoggable = nullptr;  // static boolean isLoggable(int level)
  jmethodID record = nullptr;      // static void record(int level, byte[] text)
  jmethodID function = nullptr;    // static void function(boolean enter, byte[] label)
  std::atomic<bool> found{false};
};
TraceSide g_trace;

// Finds the Java side of the settings; false with Java's error pending.
[[nodiscard]] bool findSettings(JNIEnv* env) {
  SettingsSide& side = g_settings;
  if (side.found.load(std::memory_order_acquire)) return true;
  if (side.settings == nullptr)
    side.settings = pridc_jni::globalClass(env, "productresourceidconvert/Settings");
  if (side.settings == nullptr) return false;
  side.lookup = env->GetStaticMethodID(side.settings, "lookup", "([B)[B");
  jfieldID failed = env->GetStaticFieldID(side.settings, "FAILED", "[B");
  if (side.lookup == nullptr || failed == nullptr) return false;
  jobject failedArray = env->GetStaticObjectField(side.settings, failed);
  if (failedArray == nullptr) return false;
  side.lookupFailed = env->NewGlobalRef(failedArray);
  env->DeleteLocalRef(failedArray);
  if (side.lookupFailed == nullptr) return false;
  side.found.store(true, std::memory_order_release);
  return true;
}

// Finds the Java side of the trace; false with Java's error pending.
[[nodiscard]] bool findTrace(JNIEnv* env) {
  TraceSide& side = g_trace;
  if (side.found.load(std::memory_order_acquire)) return true;
  if (side.trace == nullptr)
    side.trace = pridc_jni::globalClass(env, "productresourceidconvert/Trace");
  if (side.trace == nullptr) return false;
  side.isLoggable = env->GetStaticMethodID(side.trace, "isLoggable", "(I)Z");
  side.record = env->GetStaticMethodID(side.trace, "record", "(I[B)V");
  side.function = env->GetStaticMethodID(side.trace, "function", "(Z[B)V");
  if (side.isLoggable == nullptr || side.record == nullptr || side.function == nullptr)
    return false;
  side.found.store(true, std::memory_order_release);
  return true;
}

// Whether the trace service asks Java about records (Glue.traceToJava).
std::atomic<bool> g_traceToJava{false};

// How deep this thread is in the glue's callbacks. A call of the package
// from inside one (a logger that converts) is not traced again: it would
// call the logger from inside itself.
thread_local int t_callbacks = 0;

thread_local bool t_critical = false;

class InCallback {
 public:
  InCallback() noexcept { ++t_callbacks; }
  ~InCallback() { --t_callbacks; }
  InCallback(const InCallback&) = delete;
  InCallback& operator=(const InCallback&) = delete;

  // A callback inside another, or inside a critical region: no Java.
  [[nodiscard]] static bool nested() noexcept { return t_callbacks > 0 || t_critical; }
};

// The JNIEnv of the calling thread. A callback normally runs on the Java
// thread whose call into the package caused it; a thread that the JVM does
// not know (of other native code of the process that uses the library) is
// attached for the callback's time.
class ThreadEnv {
 public:
  ThreadEnv() noexcept {
    void* env = nullptr;
    const jint state = pridc_jni::g_vm->GetEnv(&env, JNI_VERSION_1_6);
    if (state == JNI_EDETACHED &&
        pridc_jni::g_vm->AttachCurrentThreadAsDaemon(&env, nullptr) == JNI_OK) {
      m_attached = true;
    } else if (state != JNI_OK) {
      env = nullptr;
    }
    m_env = static_cast<JNIEnv*>(env);
  }
  ~ThreadEnv() {
    if (m_attached) pridc_jni::g_vm->DetachCurrentThread();
  }
  ThreadEnv(const ThreadEnv&) = delete;
  ThreadEnv& operator=(const ThreadEnv&) = delete;

  [[nodiscard]] JNIEnv* env() const noexcept { return m_env; }

 private:
  JNIEnv* m_env = nullptr;
  bool m_attached = false;
};

// A new byte[] of `text`, or null with any pending exception cleared.
[[nodiscard]] jbyteArray javaBytes(JNIEnv* env, std::string_view text) {
  jbyteArray bytes = pridc_jni::bytesOf(env, text);
  if (bytes == nullptr) env->ExceptionClear();
  return bytes;
}

// Clears what a call into Java left pending: true when it threw.
[[nodiscard]] bool threw(JNIEnv* env) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionClear();
  return true;
}

// --- settings ------------------------------------------------------------------

int PRIDC_CALL lookUp(void* /*context*/, const char* key, std::size_t keyLength,
                      pridc_value* value) {
  const SettingsSide& java = g_settings;
  if (!java.found.load(std::memory_order_acquire) || t_critical) return PRIDC_E_SERVICE;
  const ThreadEnv thread;
  JNIEnv* const env = thread.env();
  if (env == nullptr) return PRIDC_E_SERVICE;
  const InCallback scope;
  jbyteArray name = javaBytes(env, std::string_view(key, keyLength));
  if (name == nullptr) return PRIDC_E_SERVICE;
  auto* const found =
      static_cast<jbyteArray>(env->CallStaticObjectMethod(java.settings, java.lookup, name));
  env->DeleteLocalRef(name);
  if (threw(env)) return PRIDC_E_SERVICE;
  if (found == nullptr) return PRIDC_E_NOT_FOUND;
  int status = PRIDC_E_SERVICE;
  if (!env->IsSameObject(found, java.lookupFailed)) {
    const jsize length = env->GetArrayLength(found);
    const auto room = static_cast<std::size_t>(length > 0 ? length : 1);
    const std::unique_ptr<char[]> text(new (std::nothrow) char[room]);
    if (text) {
      env->GetByteArrayRegion(found, 0, length, reinterpret_cast<jbyte*>(text.get()));
      status = pridc_value_set(value, text.get(), static_cast<std::size_t>(length)) == PRIDC_OK
                   ? PRIDC_OK
                   : PRIDC_E_SERVICE;
    }
  }
  env->DeleteLocalRef(found);
  return status;
}

// --- trace -----------------------------------------------------------------------

// Whether a record goes to Java now: the records are on, and this is no
// record of a call made from inside a callback.
[[nodiscard]] bool toJava() noexcept {
  return g_traceToJava.load(std::memory_order_acquire) && !InCallback::nested();
}

int PRIDC_CALL isEnabled(void* /*context*/, int level, int /*module*/, int* enabled) {
  *enabled = 0;
  if (!toJava()) return PRIDC_OK;
  const ThreadEnv thread;
  JNIEnv* const env = thread.env();
  if (env == nullptr) return PRIDC_OK;
  const InCallback scope;
  const jboolean loggable = env->CallStaticBooleanMethod(g_trace.trace, g_trace.isLoggable, level);
  if (!threw(env) && loggable == JNI_TRUE) *enabled = 1;
  return PRIDC_OK;
}

int PRIDC_CALL record(void* /*context*/, int level, int /*module*/, const char* text,
                      std::size_t length) {
  if (!toJava()) return PRIDC_OK;
  const ThreadEnv thread;
  JNIEnv* const env = thread.env();
  if (env == nullptr) return PRIDC_OK;
  const InCallback scope;
  jbyteArray body = javaBytes(env, std::string_view(text, length));
  if (body == nullptr) return PRIDC_OK;
  env->CallStaticVoidMethod(g_trace.trace, g_trace.record, level, body);
  static_cast<void>(threw(env));
  env->DeleteLocalRef(body);
  return PRIDC_OK;
}

void function(bool entering, const char* label) {
  const ThreadEnv thread;
  JNIEnv* const env = thread.env();
  if (env == nullptr) return;
  const InCallback scope;
  jbyteArray name = javaBytes(env, label);
  if (name == nullptr) return;
  env->CallStaticVoidMethod(g_trace.trace, g_trace.function, entering ? JNI_TRUE : JNI_FALSE, name);
  static_cast<void>(threw(env));
  env->DeleteLocalRef(name);
}

// An entry that went to Java keeps its label for the exit; one that did not
// leaves the frame NULL, and its exit goes nowhere either.
int PRIDC_CALL enter(void* /*context*/, int /*module*/, const char* label, void** frame) {
  if (!toJava()) return PRIDC_OK;
  *frame = const_cast<char*>(label);
  function(true, label);
  return PRIDC_OK;
}

int PRIDC_CALL leave(void* /*context*/, void* frame) {
  if (frame != nullptr && !InCallback::nested()) function(false, static_cast<const char*>(frame));
  return PRIDC_OK;
}

}  // namespace

namespace pridc_jni {

bool traceToJava() noexcept { return g_traceToJava.load(std::memory_order_acquire); }

CriticalScope::CriticalScope() noexcept { t_critical = true; }

CriticalScope::~CriticalScope() { t_critical = false; }

int handOverTrace() noexcept {
  pridc_trace_service service = {};
  service.struct_size = sizeof service;
  service.is_enabled = isEnabled;
  service.record = record;
  service.enter = enter;
  service.leave = leave;
  return pridc_use_trace(&service, nullptr);
}

}  // namespace pridc_jni

extern "C" {

JNIEXPORT jint JNICALL Java_productresourceidconvert_Glue_useSettings(JNIEnv* env,
                                                                      jclass /*glue*/) {
  // A class of the jar missing: Java's error is thrown on return.
  if (!findSettings(env)) return PRIDC_E_INTERNAL;
  return pridc_use_settings(lookUp, nullptr);
}

JNIEXPORT void JNICALL Java_productresourceidconvert_Glue_traceToJava(JNIEnv* env, jclass /*glue*/,
                                                                      jboolean on) {
  if (on == JNI_TRUE && !findTrace(env)) return;
  g_traceToJava.store(on == JNI_TRUE, std::memory_order_release);
}

JNIEXPORT jint JNICALL Java_productresourceidconvert_Glue_loadSettings(JNIEnv* env, jclass /*glue*/,
                                                                       jbyteArray path) {
  try {
    const jsize length = env->GetArrayLength(path);
    std::string name(static_cast<std::size_t>(length), '\0');
    env->GetByteArrayRegion(path, 0, length, reinterpret_cast<jbyte*>(name.data()));
    // Room for most messages; a longer one is asked for again with the room
    // it needs (the file is read again, so the second message may differ).
    std::string message(256, '\0');
    for (;;) {
      std::size_t needed = 0;
      const int status =
          pridc_load_settings_ex(name.c_str(), message.data(), message.size(), &needed);
      if (status != PRIDC_E_SETTINGS || needed < message.size()) {
        pridc_jni::keepMessage(std::string_view(message.c_str(), needed));
        return status;
      }
      message.assign(needed + 1, '\0');
    }
  } catch (const std::bad_alloc&) {
    return PRIDC_E_MEMORY;
  }
}

}  // extern "C"
