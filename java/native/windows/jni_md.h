/*
 * The platform part of jni.h for Windows, which Debian's JDK does not ship:
 * the glue for Windows is cross-built against the JDK's own jni.h and this.
 * As the JNI documentation has it for Windows: functions are exported from
 * the DLL, JNI calls are __stdcall (which only 32-bit x86 tells from the
 * default convention), jint is 32 bits, jlong 64, jbyte signed.
 */
#ifndef PRIDC_JAVA_WINDOWS_JNI_MD_H_
#define PRIDC_JAVA_WINDOWS_JNI_MD_H_

#define JNIEXPORT __declspec(dllexport)
#define JNIIMPORT __declspec(dllimport)
#define JNICALL __stdcall

/* long is 32 bits on Windows, for 32-bit and 64-bit code alike. */
typedef long jint;
typedef long long jlong;
typedef signed char jbyte;

#endif /* PRIDC_JAVA_WINDOWS_JNI_MD_H_ */
