// The glue's start: when the JVM loads it, it becomes the converter's trace
// service, before any call of the package can make the converter, and
// nothing more, so that the package's first call stays short. The glue's
// state of a thread is here too.

#include <jni.h>

#include <string>
#include <string_view>

#include "Glue.h"
#include "ProductResourceIDConvertC.h"
#include "productresourceidconvert_Glue.h"

namespace pridc_jni {

JavaVM* g_vm = nullptr;

namespace {

thread_local int t_lastStatus = PRIDC_OK;
thread_local std::string t_lastMessage;

// The status of the trace hand-over, for Glue.traceService().
int g_traceService = PRIDC_E_INTERNAL;

}  // namespace

std::nullptr_t failWith(int status) noexcept {
  t_lastStatus = status;
  return nullptr;
}

int lastStatus() noexcept { return t_lastStatus; }

void keepMessage(std::string_view message) noexcept {
  try {
    t_lastMessage.assign(message);
  } catch (...) {
    t_lastMessage.clear();
  }
}

std::string_view lastMessage() noexcept { return t_lastMessage; }

jclass globalClass(JNIEnv* env, const char* name) {
  jclass local = env->FindClass(name);
  if (local == nullptr) return nullptr;
  auto* global = static_cast<jclass>(env->NewGlobalRef(local));
  env->DeleteLocalRef(local);
  return global;
}

jbyteArray bytesOf(JNIEnv* env, std::string_view text) {
  const auto length = static_cast<jsize>(text.size());
  jbyteArray bytes = env->NewByteArray(length);
  if (bytes == nullptr) return failWith(PRIDC_E_MEMORY);
  env->SetByteArrayRegion(bytes, 0, length, reinterpret_cast<const jbyte*>(text.data()));
  return bytes;
}

}  // namespace pridc_jni

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
  pridc_jni::g_vm = vm;
  pridc_jni::g_traceService = pridc_jni::handOverTrace();
  return JNI_VERSION_1_6;
}

JNIEXPORT jint JNICALL Java_productresourceidconvert_Glue_glueInterface(JNIEnv* /*env*/,
                                                                        jclass /*glue*/) {
  return productresourceidconvert_Glue_INTERFACE;
}

JNIEXPORT jint JNICALL Java_productresourceidconvert_Glue_lastStatus(JNIEnv* /*env*/,
                                                                     jclass /*glue*/) {
  return pridc_jni::lastStatus();
}

JNIEXPORT jbyteArray JNICALL Java_productresourceidconvert_Glue_lastMessage(JNIEnv* env,
                                                                            jclass /*glue*/) {
  return pridc_jni::bytesOf(env, pridc_jni::lastMessage());
}

JNIEXPORT jbyteArray JNICALL Java_productresourceidconvert_Glue_strerror(JNIEnv* env,
                                                                         jclass /*glue*/,
                                                                         jint status) {
  return pridc_jni::bytesOf(env, pridc_strerror(status));
}

JNIEXPORT jint JNICALL Java_productresourceidconvert_Glue_traceService(JNIEnv* /*env*/,
                                                                       jclass /*glue*/) {
  return pridc_jni::g_traceService;
}

}  // extern "C"
