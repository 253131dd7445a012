#!/usr/bin/env bash
# A static build of the project (BUILD_SHARED_LIBS=OFF: the libraries,
# ridconv and the Java binding, no tests), installed into a scratch prefix
# and used the way a host uses it, each host one executable that loads no
# library of the project's:
#   - the consumer projects of tests/install with find_package: the linked
#     class on the default services and (ELF) on its own, the C host, the
#     class over C on the default services; and the C host in a project of
#     C alone;
#   - with `pkg-config --static`: the C host built by the C compiler, the
#     linked class on the default services and on its own (on Windows too,
#     which needs a services DLL with the shared libraries), and the class
#     over C on services of its own, which must be the ones the library
#     calls although the default ones are linked into the same program;
#   - the installed ridconv, and a Java host whose JNI glue holds the C
#     library and exports its JNI functions alone.
#   check_static.sh SOURCE_DIR GENERATOR C_COMPILER CXX_COMPILER
#   check_static.sh SOURCE_DIR GENERATOR C_COMPILER CXX_COMPILER --toolchain FILE WINDOWS_PREFIX
# The compilers build the pkg-config hosts, and the CMake builds too but for
# a cross build, whose toolchain file names them. The Windows programs run
# under wine (cmake/wine-run), in the WINEPREFIX the caller gives. The Java
# binding is built and checked with PRIDC_STATIC_JAVA=1 (a build whose JDK
# runs its programs).
set -euo pipefail

source_dir=$1
generator=$2
cc=$3
cxx=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# The services of the hosts that bring their own: the tests' recording
# double, against the installed headers.
support=$source_dir/tests/support
if [[ ${5:-} == --toolchain ]]; then
  windows=1
  windows_prefix=$7
  compilers=(--toolchain "$6" -DPRIDC_WINDOWS_PREFIX="$windows_prefix")
  # For wine-run, which puts ACE's DLL on wine's PATH for programs outside a
  # build tree too.
  export PRIDC_WINDOWS_PREFIX=$windows_prefix
else
  windows=0
  compilers=(-DCMAKE_C_COMPILER="$3" -DCMAKE_CXX_COMPILER="$4")
fi
java=${PRIDC_STATIC_JAVA:-0}
options=()
((java)) || options=(-DPRIDC_BUILD_JAVA=OFF)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/pridc-static.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
log=$scratch/log

fail() {
  echo "check_static: $*" >&2
  exit 1
}
step() {
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    fail "failed: $*"
  fi
}
run() {
  if ((windows)); then
    "$source_dir/cmake/wine-run" "$@"
  else
    "$@"
  fi
}
# The hosts print the FDN of device 42 and the separator their settings gave.
settings=$scratch/settings.xml
echo '<vorn><eam><dn_separator>;</dn_separator></eam></vorn>' >"$settings"
expect_output() {
  local expected=$1 output
  shift
  output=$(run "$@" 2>/dev/null) || fail "$* exited with $?"
  # Windows programs end their lines with CR LF.
  output=${output//$'\r'/}
  [[ $output == "$expected" ]] || fail "$* printed '$output', not '$expected'"
}

step cmake -S "$source_dir" -B "$scratch/build" -G "$generator" "${compilers[@]}" "${options[@]}" \
  -DBUILD_SHARED_LIBS=OFF -DPRIDC_WERROR=ON
step cmake --build "$scratch/build" --parallel 4
step cmake --install "$scratch/build" --prefix "$prefix"
cache() { sed -n "s/^$1:[A-Z]*=//p" "$scratch/build/CMakeCache.txt"; }
objdump=$(cache CMAKE_OBJDUMP)

# The libraries' archives, and no shared object of the project but the glue.
for library in ProductResourceIDConvert ProductResourceIDConvertPlatform ProductResourceIDConvertC \
  ProductResourceIDConvertPort; do
  [[ -f $prefix/lib/lib$library.a ]] || fail "no lib/lib$library.a under the prefix"
done
shared=$(cd "$prefix" && find . \( -name '*.so*' -o -name '*.dll' -o -name '*.dll.a' \) \
  ! -name '*productresourceidconvert_jni*')
[[ -z $shared ]] || fail "the static build installs shared objects: $shared"

# What a program or the glue loads, by the name of each library.
loaded() {
  if ((windows)); then
    "$objdump" -p "$1" | sed -n 's/^\tDLL Name: //p'
  else
    readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'
  fi
}
self_contained() {
  local program
  for program in "$@"; do
    ! loaded "$program" | grep -qi productresourceidconvert ||
      fail "$(basename "$program") loads the project's libraries: $(loaded "$program" | tr '\n' ' ')"
  done
}
exe=
((!windows)) || exe=.exe

# find_package, as a server team's own project does.
consumer() {
  step cmake -S "$2" -B "$scratch/$1" -G "$generator" "${compilers[@]}" \
    -DCMAKE_PREFIX_PATH="$prefix"
  step cmake --build "$scratch/$1"
}
consumer consumer "$here/consumer"
hosts=("$scratch/consumer/default_services_host$exe" "$scratch/consumer/c_host$exe")
expect_output "NE=42 separator=;" "${hosts[0]}"
expect_output "NE=42 separator=;" "${hosts[1]}" "$settings"
if ((!windows)); then
  # Its own services, which are the converter's: no default ones are linked.
  hosts+=("$scratch/consumer/own_services_host")
  expect_output "NE=42 separator=;" "${hosts[2]}"
fi
consumer c_consumer "$here/c_consumer"
hosts+=("$scratch/c_consumer/c_host$exe" "$scratch/c_consumer/class_over_c_host$exe")
expect_output "NE=42 separator=;" "$scratch/c_consumer/c_host$exe" "$settings"
expect_output "NE=42" "$scratch/c_consumer/class_over_c_host$exe" devid2fdn 42
# A project of C alone, linked by the C compiler: the C library's target
# brings the C++ run-time its archive needs.
mkdir "$scratch/c_project_source"
cat >"$scratch/c_project_source/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.18)
project(CHost LANGUAGES C)
find_package(ProductResourceIDConvert 1 CONFIG REQUIRED COMPONENTS c)
add_executable(c_host "$here/consumer/CHost.c")
target_link_libraries(c_host PRIVATE ProductResourceIDConvert::c)
CMAKE
consumer c_project "$scratch/c_project_source"
hosts+=("$scratch/c_project/c_host$exe")
expect_output "NE=42 separator=;" "$scratch/c_project/c_host$exe" "$settings"

# pkg-config --static, with the compilers of the build.
if ((windows)); then
  export PKG_CONFIG_LIBDIR=$windows_prefix/lib/pkgconfig:$prefix/lib/pkgconfig
else
  export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
fi
flags() { pkg-config --static --cflags --libs "$1" || fail "pkg-config --static $1 failed"; }
c_flags=$(flags ProductResourceIDConvertC)
class_flags=$(flags ProductResourceIDConvert)
strict=(-Wall -Wextra -Wpedantic -Werror)
# The flags are lists of words: split them.
# shellcheck disable=SC2086
step "$cc" -std=c99 "${strict[@]}" "$here/consumer/CHost.c" -o "$scratch/c_host$exe" $c_flags
expect_output "NE=42 separator=;" "$scratch/c_host$exe" "$settings"
# shellcheck disable=SC2086
step "$cxx" -std=c++17 "${strict[@]}" "$here/consumer/DefaultServicesHost.cpp" \
  -o "$scratch/default_services_host$exe" $class_flags
expect_output "NE=42 separator=;" "$scratch/default_services_host$exe"
# The linked class on the host's own services, the converter alone linked:
# on Windows too, where the shared converter imports them from a DLL. (On
# Windows ACE's headers would rename this host's main(), which has no
# parameters, to run it inside ACE's own entry point.)
windows_main=()
((!windows)) || windows_main=(-DACE_DOESNT_DEFINE_MAIN)
# shellcheck disable=SC2046
step "$cxx" -std=c++17 "${strict[@]}" "${windows_main[@]}" -I"$support" \
  "$here/consumer/OwnServicesHost.cpp" "$support/RecordingServices.cpp" \
  -o "$scratch/own_services_host$exe" \
  $(pkg-config --cflags ProductResourceIDConvert) -L"$prefix/lib" -lProductResourceIDConvert \
  $(pkg-config --libs ACE)
expect_output "NE=42 separator=;" "$scratch/own_services_host$exe"
# The class over C on the host's own services (";" and "OS=9"), in one
# program with the library's default ones.
# shellcheck disable=SC2086
step "$cxx" -std=c++17 "${strict[@]}" -DPRIDC_CLASS_OVER_C -DPRIDC_HOST_SERVICES -I"$support" \
  "$here/runtimes/OtherRuntimeHost.cpp" "$support/RecordingServices.cpp" \
  -o "$scratch/own_over_c_host$exe" $c_flags
expect_output "NE=42" "$scratch/own_over_c_host$exe" devid2fdn 42
expect_output $'dn_separator=;\ndn_localne=OS=9' "$scratch/own_over_c_host$exe" params
hosts+=("$scratch/c_host$exe" "$scratch/default_services_host$exe"
  "$scratch/own_services_host$exe" "$scratch/own_over_c_host$exe")

# ridconv, built by the static build.
hosts+=("$prefix/bin/ridconv$exe")
expect_output "NE=42" "$prefix/bin/ridconv$exe" devid2fdn 42
self_contained "${hosts[@]}"

if ((java)); then
  # The Java binding: the glue holds the C library, which the JVM then
  # never loads, and exports no pridc_ function of it.
  jar=$prefix/share/java/productresourceidconvert.jar
  glue=$(find "$prefix" -path '*/jni/libproductresourceidconvert_jni.so')
  [[ -f $jar && -n $glue ]] || fail "no jar or JNI glue under the prefix"
  self_contained "$glue"
  exported=$(nm -D --defined-only "$glue" | awk '$3 !~ /^(Java_|JNI_)/ { print $3 }')
  [[ -z $exported ]] || fail "the glue exports more than its JNI functions: $exported"
  mkdir "$scratch/java"
  cat >"$scratch/java/MyHost.java" <<'JAVA'
import productresourceidconvert.ProductResourceIDConvert;

public class MyHost {
  public static void main(String[] args) {
    System.out.println(ProductResourceIDConvert.devIdToFdn(42));
  }
}
JAVA
  step "$(cache Java_JAVAC_EXECUTABLE)" -cp "$jar" -d "$scratch/java" "$scratch/java/MyHost.java"
  expect_output "NE=42" "$(cache Java_JAVA_EXECUTABLE)" -cp "$jar:$scratch/java" MyHost
fi
echo "check_static: ok"
