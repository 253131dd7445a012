#ifndef PRIDC_JAVA_NATIVE_GLUE_H_
#define PRIDC_JAVA_NATIVE_GLUE_H_

// What the glue's sources share: the JVM that loaded it, and the status of a
// thread's last call that gave Java no result.

#include <jni.h>

#include <cstddef>
#include <string_view>

namespace pridc_jni {

// The JVM that loaded the glue.
extern JavaVM* g_vm;

// Records `status` as this thread's last, for Glue.lastStatus(), and
// returns null: a method that gives bytes gives null on failure.
std::nullptr_t failWith(int status) noexcept;
[[nodiscard]] int lastStatus() noexcept;

// The message of this thread's last failed settings load.
void keepMessage(std::string_view message) noexcept;
[[nodiscard]] std::string_view lastMessage() noexcept;

// A global reference to the class `name` (of the loader of the class whose
// native method runs), or null with Java's error pending.
[[nodiscard]] jclass globalClass(JNIEnv* env, const char* name);

// A new Java byte[] of `text`, or null (with this thread's last status set,
// and Java's OutOfMemoryError pending) when the JVM has no room for it.
[[nodiscard]] jbyteArray bytesOf(JNIEnv* env, std::string_view text);

// Whether the trace records go to Java now (Glue.traceToJava).
[[nodiscard]] bool traceToJava() noexcept;

// While one is alive, this thread holds a Java array in a critical region,
// in which it may call no JNI function: a callback of the library on it
// then calls no Java (a trace record is dropped, a settings lookup fails).
class CriticalScope {
 public:
  CriticalScope() noexcept;
  ~CriticalScope();
  CriticalScope(const CriticalScope&) = delete;
  CriticalScope& operator=(const CriticalScope&) = delete;
};

// Hands the glue's trace service to the library; called once, when the glue
// is loaded, before anything can make the converter. Returns the status.
int handOverTrace() noexcept;

}  // namespace pridc_jni

#endif  // PRIDC_JAVA_NATIVE_GLUE_H_
