#ifndef PRIDC_JAVA_NATIVE_GLUE_H_
#define PRIDC_JAVA_NATIVE_GLUE_H_

// What the glue's sources share: the JVM and the Java classes the glue calls
// back into, found once when the JVM loads the glue, and the status of a
// thread's last call that gave Java no result.

#include <jni.h>

#include <cstddef>
#include <string_view>

namespace pridc_jni {

// The JVM that loaded the glue.
extern JavaVM* g_vm;

// The classes and methods of the package that the glue calls, as global
// references: productresourceidconvert.Settings and .Trace.
struct JavaSide {
  jclass settings;
  jmethodID lookup;      // static byte[] lookup(byte[] key)
  jobject lookupFailed;  // Settings.FAILED
  jclass trace;
  jmethodID isLoggable;  // static boolean isLoggable(int level)
  jmethodID record;      // static void record(int level, byte[] text)
  jmethodID function;    // static void function(boolean enter, byte[] label)
};
extern JavaSide g_java;

// Records `status` as this thread's last, for Glue.lastStatus(), and
// returns null: a method that gives bytes gives null on failure.
std::nullptr_t failWith(int status) noexcept;
[[nodiscard]] int lastStatus() noexcept;

// The message of this thread's last failed settings load.
void keepMessage(std::string_view message) noexcept;
[[nodiscard]] std::string_view lastMessage() noexcept;

// A new Java byte[] of `text`, or null (with this thread's last status set,
// and Java's OutOfMemoryError pending) when the JVM has no room for it.
[[nodiscard]] jbyteArray bytesOf(JNIEnv* env, std::string_view text);

// Hands the glue's trace service to the library; called once, when the glue
// is loaded, before anything can make the converter. Returns the status.
int handOverTrace() noexcept;

}  // namespace pridc_jni

#endif  // PRIDC_JAVA_NATIVE_GLUE_H_
