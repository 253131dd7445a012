#!/usr/bin/env bash
# Packs the Windows build with `cpack -G ZIP` into a scratch folder and checks
# that the archive holds what a host needs, all of it for the build's
# architecture: the DLLs and their import libraries (the C library's also for
# MSVC, with its .def), the headers, the CMake package, ridconv.exe, the
# run-time DLLs (MinGW's C++ run-time, ACE) that Windows does not have, the
# Python package, whose loader finds the C DLL from there, and its wheel;
# README.txt, which names every file of bin/ and lib/ and whose first host
# builds and runs, the copyright notice, the documents and the licences.
# Then builds the MinGW hosts against the unpacked archive,
# as a Windows server team would, and runs them under wine with the archive's
# bin folder on their PATH; and builds a CMake project of the C library alone
# with no ACE anywhere, with MinGW and for the MSVC target with LLVM's
# clang-cl and lld-link, with no C run-time, against the MSVC import library,
# and runs its hosts with nothing but the archive's DLLs. And builds hosts of the
# class over the C surface with MinGW and another C++ run-time (libstdc++'s
# old string, linked into the program) against the archive's headers and the
# C library's import library alone, and compares their results with those of
# the archive's ridconv.exe.
# The binaries are stripped: the debug archive beside the package holds the
# debug file that each names, and gdb finds the source lines through them.
#   check_windows_zip.sh BUILD_DIR VERSION TOOLCHAIN_FILE SYSTEM
# SYSTEM is win32 (32-bit Windows, x86) or win64 (64-bit Windows, x64), as
# the archive is named. The compiler of the hosts of the class over C comes
# from the environment, MINGW_CXX (the build's C++ compiler), as do the MSVC
# host's tools: CLANG_CL, LLD_LINK, LLVM_LIB, LLVM_NM and KERNEL32_LIBRARY
# (mingw-w64's import library of kernel32); so do the tools that read the
# binaries: OBJDUMP and OBJCOPY (MinGW's) and GDB.
set -euo pipefail
build=$1
version=$2
toolchain=$3
system=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_root=$(cd "$here/../.." && pwd)
wine_run=$source_root/cmake/wine-run
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check_windows_zip: $*" >&2; exit 1; }

# What differs between the two architectures.
case $system in
  win32)
    libgcc=libgcc_s_dw2-1.dll
    wheel_platform=win32
    pe_format=pei-i386
    msvc_machine=x86
    ;;
  win64)
    libgcc=libgcc_s_seh-1.dll
    wheel_platform=win_amd64
    pe_format=pei-x86-64
    msvc_machine=x64
    ;;
  *) fail "no system '$system': win32 or win64" ;;
esac

(cd "$build" && cpack -G ZIP -B "$scratch" >"$scratch/cpack.log" 2>&1) ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
archive=$scratch/ProductResourceIDConvert-$version-$system.zip
debug_archive=$scratch/ProductResourceIDConvert-$version-$system-debug.zip
[[ -f $archive ]] || fail "no $archive"
[[ -f $debug_archive ]] || fail "no $debug_archive"
archives=("$scratch"/*.zip)
((${#archives[@]} == 2)) || fail "cpack made ${#archives[@]} archives: ${archives[*]##*/}"
contents=$(unzip -Z1 "$archive" | sed 's|^[^/]*/||')

for entry in \
  README.txt \
  COPYRIGHT.txt \
  bin/libProductResourceIDConvert.dll \
  bin/libProductResourceIDConvertPlatform.dll \
  bin/libProductResourceIDConvertC.dll \
  bin/ridconv.exe \
  bin/libACE.dll \
  bin/libstdc++-6.dll \
  "bin/$libgcc" \
  bin/libwinpthread-1.dll \
  lib/libProductResourceIDConvert.dll.a \
  lib/libProductResourceIDConvertPlatform.dll.a \
  lib/libProductResourceIDConvertC.dll.a \
  lib/ProductResourceIDConvertC.lib \
  lib/ProductResourceIDConvertC.def \
  lib/pkgconfig/ProductResourceIDConvertC.pc \
  include/ProductResourceIDConvert/ProductResourceIDConvert.h \
  include/ProductResourceIDConvert/ProductResourceIDConvertC.h \
  include/ProductResourceIDConvert/TraceClient.h \
  include/ProductResourceIDConvert/Setting.h \
  lib/cmake/ProductResourceIDConvert/ProductResourceIDConvertConfig.cmake \
  lib/cmake/ProductResourceIDConvert/ProductResourceIDConvertTargets.cmake \
  lib/cmake/ProductResourceIDConvert/ProductResourceIDConvertCTargets.cmake \
  python/productresourceidconvert/__init__.py \
  python/productresourceidconvert/py.typed \
  share/java/productresourceidconvert.jar \
  bin/productresourceidconvert_jni.dll \
  docs/c.md \
  docs/windows.md \
  licences/ace.txt; do
  grep -qxF "$entry" <<<"$contents" || fail "the archive has no $entry"
done

unzip -q "$archive" -d "$scratch/unpacked"
unpacked=$(echo "$scratch"/unpacked/*)

# --- what the archive tells its user -------------------------------------------

readme=$(tr -d '\r' <"$unpacked/README.txt")
[[ $readme == *"for ${system/win/}-bit Windows ($msvc_machine)"* ]] ||
  fail "README.txt does not say it is for ${system/win/}-bit Windows ($msvc_machine)"
# Every file a user finds in bin/ and lib/, and each folder of lib/, is named.
for path in "$unpacked"/bin/* "$unpacked"/lib/*; do
  name=${path##*/}
  [[ $readme == *"$name"* ]] || fail "README.txt does not say what ${path#"$unpacked"/} is"
done
# The Debian packages' copyright file, as Windows shows text files.
cmp -s "$unpacked/COPYRIGHT.txt" <(sed 's/$/\r/' "$source_root/cmake/debian/copyright") ||
  fail "COPYRIGHT.txt is not cmake/debian/copyright"
# The terms of each DLL from elsewhere: ACE's, GCC's run-time
# and mingw-w64's (winpthreads).
for pattern in 'gcc-mingw-w64-*-runtime.txt' 'mingw-w64-*-dev.txt'; do
  compgen -G "$unpacked/licences/$pattern" >/dev/null || fail "licences/ has no $pattern"
done

# Every binary is of the archive's architecture: a DLL of the other one
# would not load.
for binary in "$unpacked"/bin/*.dll "$unpacked"/bin/*.exe; do
  "$OBJDUMP" -f "$binary" | grep -q "file format $pe_format\$" ||
    fail "${binary##*/} is not $pe_format: $("$OBJDUMP" -f "$binary" | grep 'file format')"
done

# There is no Windows Python here: the package's loader is asked, as on
# Windows (the unpacked tree seen through wine's Z: drive, nothing on PATH),
# which places it tries, and the first that exists must be the archive's DLL.
found=$(python3 - "$unpacked" <<'PY'
import importlib.util, os, sys
unpacked = sys.argv[1]
package = os.path.join(unpacked, "python", "productresourceidconvert")
module_source = importlib.util.spec_from_file_location("loader", os.path.join(package, "_library.py"))
loader = importlib.util.module_from_spec(module_source)
module_source.loader.exec_module(loader)
windows = "Z:" + package.replace("/", "\\")
for candidate in loader.candidates({"PATH": ""}, windows, "win32"):
    path = candidate[2:].replace("\\", "/") if candidate.startswith("Z:") else None
    if path and os.path.isfile(path):
        print(os.path.relpath(path, unpacked))
        break
PY
) || fail "the Python package's loader failed"
[[ $found == bin/libProductResourceIDConvertC.dll ]] ||
  fail "the Python package's loader finds '${found}', not bin/libProductResourceIDConvertC.dll"

# The wheel beside the package: the package and every DLL it loads, which
# its loader finds beside itself, in a wheel for a Python of the archive's
# architecture.
wheel=$(find "$unpacked/python" -maxdepth 1 -name "productresourceidconvert-*-py3-none-$wheel_platform.whl")
[[ -n $wheel ]] || fail "python/ has no productresourceidconvert-*-py3-none-$wheel_platform.whl"
python3 - "$wheel" "$unpacked/bin" "$wheel_platform" <<'PY' || fail "the wheel lacks what the package needs"
import os, sys, zipfile
wheel, bin_dir, platform = sys.argv[1:]
names = set(zipfile.ZipFile(wheel).namelist())
package = "productresourceidconvert/"
wanted = {package + "__init__.py", package + "py.typed"}
wanted |= {package + name for name in os.listdir(bin_dir)
           if name.endswith(".dll") and name != "productresourceidconvert_jni.dll"}
missing = sorted(wanted - names)
tags = [line for line in zipfile.ZipFile(wheel).read(
    next(n for n in names if n.endswith(".dist-info/WHEEL"))).decode().splitlines() if line.startswith("Tag:")]
if missing or tags != [f"Tag: py3-none-{platform}"]:
    sys.exit(f"missing {missing}, tags {tags}")
PY
# --- stripped binaries and their debug files --------------------------------

for tool in OBJDUMP OBJCOPY GDB; do
  [[ -n ${!tool:-} && ${!tool} != *NOTFOUND ]] || fail "$tool is not set: the binaries cannot be read"
done
# The first line gdb gives for `info line FUNCTION` in bin/BINARY of the
# archive (gdb fails when it knows no such function).
source_line() {
  local output
  output=$("$GDB" -nx -batch -ex "info line $2" "$unpacked/bin/$1" 2>&1) || true
  echo "${output%%$'\n'*}"
}
# A function of each of the project's own binaries.
own_functions=(
  "libProductResourceIDConvert.dll vORNsac::ProductResourceIDConvert::AdpDevID2FDN"
  "libProductResourceIDConvertPlatform.dll vORNSetting::default_settings::loadText"
  "libProductResourceIDConvertC.dll pridc_devid_to_fdn"
  "ridconv.exe wmain")
for entry in "${own_functions[@]}"; do
  read -r binary function <<<"$entry"
  line=$(source_line "$binary" "$function")
  [[ $line != "Line "* ]] || fail "gdb finds the source of $function in $binary without its debug file"
done

# The debug archive unpacks into the same folder, each debug file beside its
# binary.
unzip -q -o "$debug_archive" -d "$scratch/unpacked"
binaries=("$unpacked"/bin/*.dll "$unpacked"/bin/*.exe)
for binary in "${binaries[@]}"; do
  name=${binary##*/}
  sections=$("$OBJDUMP" -h "$binary" | awk '$1 ~ /^[0-9]+$/ { print $2 }')
  if grep -q '^\.debug_' <<<"$sections"; then fail "$name carries debug sections"; fi
  grep -qxF .gnu_debuglink <<<"$sections" || fail "$name names no debug file"
  "$OBJCOPY" --dump-section .gnu_debuglink="$scratch/link" "$binary" "$scratch/copy" ||
    fail "cannot read the debug link of $name"
  # The link: the debug file's name, NUL, padding to 4 bytes, its CRC-32.
  python3 - "$scratch/link" "$unpacked/bin" "$name" <<'PY' || fail "$name: the debug link does not match"
import os, struct, sys, zlib
link, folder, name = open(sys.argv[1], "rb").read(), sys.argv[2], sys.argv[3]
target = link[:link.index(b"\0")].decode()
(crc,) = struct.unpack("<I", link[-4:])
path = os.path.join(folder, target)
if target != name + ".debug":
    sys.exit(f"{name} links to {target}")
if not os.path.isfile(path):
    sys.exit(f"the debug archive has no bin/{target}")
if zlib.crc32(open(path, "rb").read()) != crc:
    sys.exit(f"bin/{target} is not the file {name} was stripped against (CRC)")
PY
  "$OBJDUMP" -h "$unpacked/bin/$name.debug" | grep -q ' \.debug_info ' ||
    fail "bin/$name.debug holds no debug information"
done
for entry in "${own_functions[@]}"; do
  read -r binary function <<<"$entry"
  line=$(source_line "$binary" "$function")
  [[ $line =~ ^Line\ [0-9]+\ of\ \" ]] ||
    fail "gdb finds no source line of $function in $binary through its debug file: $line"
done

# --- hosts built against the archive --------------------------------------------

dependencies=$(sed -n 's/^PRIDC_WINDOWS_PREFIX:[A-Z]*=//p' "$build/CMakeCache.txt")
cmake -S "$here/consumer" -B "$scratch/host" --toolchain "$toolchain" \
  -DPRIDC_WINDOWS_PREFIX="$dependencies" -DCMAKE_PREFIX_PATH="$unpacked" \
  >"$scratch/host.log" 2>&1 && cmake --build "$scratch/host" >>"$scratch/host.log" 2>&1 ||
  { cat "$scratch/host.log" >&2; fail "the host does not build against the archive"; }
package_dir=$(sed -n 's/^ProductResourceIDConvert_DIR:PATH=//p' "$scratch/host/CMakeCache.txt")
[[ $package_dir == "$unpacked"/* ]] || fail "found the package in $package_dir"

# Without ACE built for Windows, pkg-config reads this machine's own ACE.pc
# (libace-dev's): the package must refuse it when a host that asks for the
# linked class is configured, naming what is missing, rather than let the
# compiler fail at ace/*.h.
if env -u PKG_CONFIG_LIBDIR -u PKG_CONFIG_PATH pkg-config --exists ACE; then
  expected="ACE.pc (in $(env -u PKG_CONFIG_LIBDIR -u PKG_CONFIG_PATH pkg-config --variable=pcfiledir ACE)) is not of this target"
else
  expected="pkg-config finds no ACE.pc"
fi
if env -u PKG_CONFIG_LIBDIR -u PKG_CONFIG_PATH -u ACE_ROOT \
  cmake -S "$here/consumer" -B "$scratch/host-without-ace" --toolchain "$toolchain" \
  -DCMAKE_PREFIX_PATH="$unpacked" >"$scratch/host-without-ace.log" 2>&1; then
  fail "a host configures against the archive without ACE built for Windows"
fi
configure_output=$(tr -s ' \n' ' ' <"$scratch/host-without-ace.log")
for part in "$expected" "ace/Thread_Mutex.h" "ACE_ROOT"; do
  [[ $part == ace/* && $expected != *"not of this target" ]] && continue
  [[ $configure_output == *"$part"* ]] ||
    { cat "$scratch/host-without-ace.log" >&2; fail "configuring without ACE does not say '$part'"; }
done

# The build's wine prefix, and only the archive's DLLs (and ACE's) to load.
export WINEPREFIX=$build/wine-prefix
export WINEPATH="Z:${unpacked//\//\\}\\bin"
# The C host loads the settings the C++ host has built in.
echo '<vorn><eam><dn_separator>;</dn_separator></eam></vorn>' >"$scratch/settings.xml"
for host in default_services_host c_host; do
  output=$("$wine_run" "$scratch/host/$host.exe" "Z:${scratch//\//\\}\\settings.xml" |
    tr -d '\r') || fail "$host exited with $?"
  [[ $output == "NE=42 separator=;" ]] || fail "$host printed '$output'"
done
output=$("$wine_run" "$unpacked/bin/ridconv.exe" devid2fdn 42 | tr -d '\r') ||
  fail "the archive's ridconv.exe exited with $?"
[[ $output == "NE=42" ]] || fail "the archive's ridconv.exe printed '$output'"

# The C library and the class over it need no ACE: a project that asks for
# them alone configures with no ACE anywhere, links MinGW's import library
# of the C library, and its hosts run.
env -u PKG_CONFIG_LIBDIR -u PKG_CONFIG_PATH -u ACE_ROOT \
  cmake -S "$here/c_consumer" -B "$scratch/c-host" --toolchain "$toolchain" \
  -DCMAKE_PREFIX_PATH="$unpacked" -DPRIDC_EXPECT_NO_ACE=ON >"$scratch/c-host.log" 2>&1 &&
  cmake --build "$scratch/c-host" >>"$scratch/c-host.log" 2>&1 ||
  { cat "$scratch/c-host.log" >&2; fail "the C library's host does not build without ACE"; }
# The link command line of a target, with the response files it names.
link_line() { cat "$1"/CMakeFiles/"$2".dir/{link.txt,*.rsp} 2>/dev/null || true; }
link_line "$scratch/c-host" c_host | grep -qF "$unpacked/lib/libProductResourceIDConvertC.dll.a" ||
  fail "the MinGW host does not link lib/libProductResourceIDConvertC.dll.a"
output=$("$wine_run" "$scratch/c-host/c_host.exe" "Z:${scratch//\//\\}\\settings.xml" | tr -d '\r') ||
  fail "c_host of the C library alone exited with $?"
[[ $output == "NE=42 separator=;" ]] || fail "c_host of the C library alone printed '$output'"
output=$("$wine_run" "$scratch/c-host/class_over_c_host.exe" devid2fdn 42 2>/dev/null | tr -d '\r') ||
  fail "class_over_c_host exited with $?"
[[ $output == "NE=42" ]] || fail "class_over_c_host printed '$output'"

# README.txt's first host, its source and its CMake project as written,
# built with MinGW (Microsoft's compiler, which the README's commands use,
# is not to be had here) and run.
first=$scratch/first-host
mkdir -p "$first"
python3 - "$unpacked/README.txt" "$first" <<'PY' || fail "README.txt has no first host"
import sys
lines = open(sys.argv[1], encoding="utf-8").read().replace("\r\n", "\n").split("\n")
def block(lead):
    """The indented lines after the line `lead`, up to the first blank one."""
    start = lines.index(lead) + 2
    end = lines.index("", start)
    return "".join(line[2:] + "\n" for line in lines[start:end])
def until_prose(lead):
    """The indented lines after `lead`, blank ones too, up to the next prose."""
    start = lines.index(lead) + 2
    end = start
    while lines[end] == "" or lines[end].startswith("  "):
        end += 1
    return "".join(line[2:] + "\n" for line in lines[start:end]).strip() + "\n"
open(f"{sys.argv[2]}/my_host.c", "w").write(until_prose("my_host.c:"))
open(f"{sys.argv[2]}/CMakeLists.txt", "w").write(
    block("It prints NE=42. Or with CMake, a CMakeLists.txt beside my_host.c:"))
PY
env -u PKG_CONFIG_LIBDIR -u PKG_CONFIG_PATH -u ACE_ROOT \
  cmake -S "$first" -B "$first/build" --toolchain "$toolchain" -DCMAKE_PREFIX_PATH="$unpacked" \
  >"$first/log" 2>&1 && cmake --build "$first/build" >>"$first/log" 2>&1 ||
  { cat "$first/log" >&2; fail "README.txt's first host does not build"; }
output=$("$wine_run" "$first/build/my_host.exe" | tr -d '\r') ||
  fail "README.txt's first host exited with $?"
[[ $output == "NE=42" ]] || fail "README.txt's first host printed '$output', not NE=42 as it says"

# --- hosts of the class over C, of another C++ run-time -----------------------

# The class over the C surface in MinGW hosts built with libstdc++'s old
# string and their C++ run-time linked in (-static), so that they share no
# C++ run-time with the DLLs: against the archive's include/ and the C
# library's import library alone, with no ACE header and no import library of
# the class. One runs on the default services, one on services of its own;
# both must convert as the archive's ridconv.exe (the linked class) does on
# the device-ID range edges and the DN edge cases (read with the separator
# ";" of their settings), and read their settings and write their records.
[[ -n ${MINGW_CXX:-} ]] || fail "MINGW_CXX is not set: the hosts of the class over C cannot be built"
runtimes=$scratch/runtimes
mkdir -p "$runtimes"
ids=(0 1 2 42 4063231 4063232 4161535 4161536 4165631 4165632 10485759 10485760 10551295
  10551296 11534335 11534336 2147483647 2147483648 4294967295)
dns=("NE=42" "NE=42;SH=1" ";NE=42" "SH=3;NE=42" "NE=12=3" "NE=" "NE=abc" "=7" "NE= +42x"
  "NE=-1" "NE=4294967295" "NE=-2147483648" "NE=2147483648" "NE=-0" "NE=0000000000042"
  "NE=42,SH=1" "NE" "" ";;;" "NE;SH=1" "NE=4294967296" "NE=-2147483649"
  "NE=99999999999999999999999999999999")
echo '<vorn><eam><dn_separator>;</dn_separator><dn_localne>OS=9</dn_localne></eam></vorn>' \
  >"$runtimes/settings.xml"
runtime_settings="Z:${runtimes//\//\\}\\settings.xml"
# Each command's lines and exit status, from ridconv.exe or from a host.
results() {
  local command
  for command in devid2fdn devid2resdn; do "$@" "$command" "${ids[@]}" || echo "exit $?"; done
  for command in fdn2devid resdn2devid resdn2fdn fdn2resdn; do
    "$@" "$command" "${dns[@]}" || echo "exit $?"
  done
  "$@" params || echo "exit $?"
}
expected=$(results "$wine_run" "$unpacked/bin/ridconv.exe" \
  --settings "$runtime_settings" 2>/dev/null | tr -d '\r')
grep -qxF 'EMS=10485760' <<<"$expected" || fail "ridconv.exe printed '$expected'"
for services in default own; do
  program=$runtimes/host-$services.exe
  defines=(-DPRIDC_CLASS_OVER_C)
  sources=("$here/runtimes/OtherRuntimeHost.cpp")
  if [[ $services == own ]]; then
    defines+=(-DPRIDC_HOST_SERVICES)
    sources+=("$here/../support/RecordingServices.cpp")
  fi
  "$MINGW_CXX" -std=c++17 -Wall -Wextra -Wpedantic -Werror -D_GLIBCXX_USE_CXX11_ABI=0 "${defines[@]}" \
    "-I$unpacked/include/ProductResourceIDConvert" "-I$here/../support" "${sources[@]}" \
    "$unpacked/lib/libProductResourceIDConvertC.dll.a" -static -o "$program" \
    >"$runtimes/build.log" 2>&1 ||
    { cat "$runtimes/build.log" >&2; fail "the host with $services services does not build"; }
  # It imports the C library and nothing else of the archive.
  imports=$("$OBJDUMP" -p "$program" | sed -n 's/^\s*DLL Name: //p')
  grep -qxF libProductResourceIDConvertC.dll <<<"$imports" ||
    fail "the host with $services services does not import the C library"
  if grep -vxF libProductResourceIDConvertC.dll <<<"$imports" |
    grep -qiE 'ProductResourceIDConvert|libstdc|libgcc|winpthread|ACE'; then
    fail "the host with $services services imports more than the C library: $imports"
  fi
  run=("$wine_run" "$program")
  [[ $services == own ]] || run+=(--settings "$runtime_settings")
  actual=$(results "${run[@]}" 2>/dev/null | tr -d '\r')
  [[ $actual == "$expected" ]] || fail "the host with $services services differs from ridconv.exe:
$(diff <(echo "$expected") <(echo "$actual"))"
  # The trace of one run (programs that wine runs one after another into one
  # file each write it from its start).
  "${run[@]}" fdn2devid 'NE;SH=1' 2>"$runtimes/trace" >/dev/null || true
  trace=$(tr -d '\r' <"$runtimes/trace")
  grep -qE 'L5 M1 (T[0-9]+ )?AdpResDN2DevID: get DevID failed! strResDN\(NE;SH=1\)$' <<<"$trace" ||
    fail "the host with $services services wrote no record of the failed DN: $trace"
  if [[ $services == own ]]; then
    for line in 'lookup /vorn/eam/dn_separator' 'enter M1 ProductResourceIDConvert, instance()' \
      'L3 M1 GetNEParameterFromXml :  m_strLocalNM = OS=9, iRet=0'; do
      grep -qxF "$line" <<<"$trace" || fail "the host's own services did not see '$line': $trace"
    done
  fi
done

# --- an MSVC host ----------------------------------------------------------

for tool in CLANG_CL LLD_LINK LLVM_LIB LLVM_NM KERNEL32_LIBRARY; do
  [[ -n ${!tool:-} && ${!tool} != *NOTFOUND ]] || fail "$tool is not set: the MSVC host cannot be built"
done
# MSVC's linker looks for a __cdecl function as _name on x86 and as name on
# x64, and for its import as __imp_ and that name.
[[ $system == win32 ]] && decoration=_ || decoration=
symbols=$("$LLVM_NM" "$unpacked/lib/ProductResourceIDConvertC.lib")
while read -r name; do
  for symbol in "$decoration$name" "__imp_$decoration$name"; do
    grep -qE " $symbol\$" <<<"$symbols" || fail "ProductResourceIDConvertC.lib has no $symbol"
  done
done < <(awk '/^EXPORTS/ { on = 1; next } on { sub(/;.*/, ""); if (NF) print $1 }' \
  "$unpacked/lib/ProductResourceIDConvertC.def")

# The C library's CMake project again, for the MSVC target: the package must
# give it ProductResourceIDConvertC.lib, which lld-link takes, where MinGW's
# import library would be refused.
msvc=$scratch/msvc
env -u PKG_CONFIG_LIBDIR -u PKG_CONFIG_PATH -u ACE_ROOT \
  cmake -S "$here/c_consumer" -B "$msvc" --toolchain "$here/msvc/clang-cl.cmake" \
  -DPRIDC_MSVC_MACHINE="$msvc_machine" -DPRIDC_KERNEL32_LIBRARY="$KERNEL32_LIBRARY" \
  -DCMAKE_PREFIX_PATH="$unpacked" -DPRIDC_EXPECT_NO_ACE=ON >"$scratch/msvc.log" 2>&1 &&
  cmake --build "$msvc" >>"$scratch/msvc.log" 2>&1 ||
  { cat "$scratch/msvc.log" >&2; fail "the MSVC host does not build against the archive"; }
link_line "$msvc" msvc_host | grep -qF "$unpacked/lib/ProductResourceIDConvertC.lib" ||
  fail "the MSVC host does not link lib/ProductResourceIDConvertC.lib"

echo '<vorn><eam><dn_separator>;</dn_separator></eam></vorn>' >"$msvc/msvc-settings.xml"
echo '<vorn><eam>' >"$msvc/msvc-malformed.xml"
# No DLL of the build or of MinGW on the path, only the archive's.
status=0
output=$(cd "$msvc" && PRIDC_WINE_DLL_PATHS=none WINEPATH="Z:${unpacked//\//\\}\\bin" \
  "$wine_run" "$msvc/msvc_host.exe") || status=$?
output=${output//$'\r'/}
((status == 0)) || { echo "$output" >&2; fail "the MSVC host exited with $status"; }
[[ $output == "msvc host: "*" checks, 0 failed" ]] || fail "the MSVC host printed '$output'"
echo "$output"
echo "check_windows_zip: ok"
