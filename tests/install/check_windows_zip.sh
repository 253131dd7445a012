#!/usr/bin/env bash
# Packs the Windows build with `cpack -G ZIP` into a scratch folder and checks
# that the archive holds what a host needs: the two DLLs and their import
# libraries, the headers, the CMake package, ridconv.exe and the run-time
# DLLs (MinGW's C++ run-time, ACE) that Windows does not have, and the
# Python package, whose loader finds the C DLL from there. Then builds
# a host against the unpacked archive, as a Windows server team would, and
# runs it under wine with the archive's bin folder on its PATH.
#   check_windows_zip.sh BUILD_DIR VERSION TOOLCHAIN_FILE
set -euo pipefail
build=$1
version=$2
toolchain=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check_windows_zip: $*" >&2; exit 1; }

(cd "$build" && cpack -G ZIP -B "$scratch" >"$scratch/cpack.log" 2>&1) ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
archive=$scratch/ProductResourceIDConvert-$version-win32.zip
[[ -f $archive ]] || fail "no $archive"
contents=$(unzip -Z1 "$archive" | sed 's|^[^/]*/||')

for entry in \
  bin/libProductResourceIDConvert.dll \
  bin/libProductResourceIDConvertPlatform.dll \
  bin/ridconv.exe \
  bin/libACE.dll \
  bin/libstdc++-6.dll \
  bin/libgcc_s_dw2-1.dll \
  bin/libwinpthread-1.dll \
  lib/libProductResourceIDConvert.dll.a \
  lib/libProductResourceIDConvertPlatform.dll.a \
  include/ProductResourceIDConvert/ProductResourceIDConvert.h \
  include/ProductResourceIDConvert/TraceClient.h \
  include/ProductResourceIDConvert/Setting.h \
  lib/cmake/ProductResourceIDConvert/ProductResourceIDConvertConfig.cmake \
  lib/cmake/ProductResourceIDConvert/ProductResourceIDConvertTargets.cmake \
  bin/libProductResourceIDConvertC.dll \
  python/productresourceidconvert/__init__.py \
  python/productresourceidconvert/py.typed; do
  grep -qxF "$entry" <<<"$contents" || fail "the archive has no $entry"
done

unzip -q "$archive" -d "$scratch/unpacked"
unpacked=$(echo "$scratch"/unpacked/*)

# There is no Windows Python here: the package's loader is asked, as on
# Windows (the unpacked tree seen through wine's Z: drive, nothing on PATH),
# which places it tries, and the first that exists must be the archive's DLL.
found=$(python3 - "$unpacked" <<'PY'
import importlib.util, os, sys
unpacked = sys.argv[1]
package = os.path.join(unpacked, "python", "productresourceidconvert")
spec = importlib.util.spec_from_file_location("loader", os.path.join(package, "_library.py"))
loader = importlib.util.module_from_spec(spec)
spec.loader.exec_module(loader)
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
dependencies=$(sed -n 's/^PRIDC_WINDOWS_PREFIX:[A-Z]*=//p' "$build/CMakeCache.txt")
cmake -S "$here/consumer" -B "$scratch/host" --toolchain "$toolchain" \
  -DPRIDC_WINDOWS_PREFIX="$dependencies" -DCMAKE_PREFIX_PATH="$unpacked" \
  >"$scratch/host.log" 2>&1 && cmake --build "$scratch/host" >>"$scratch/host.log" 2>&1 ||
  { cat "$scratch/host.log" >&2; fail "the host does not build against the archive"; }
package_dir=$(sed -n 's/^ProductResourceIDConvert_DIR:PATH=//p' "$scratch/host/CMakeCache.txt")
[[ $package_dir == "$unpacked"/* ]] || fail "found the package in $package_dir"

# The build's wine prefix, and only the archive's DLLs (and ACE's) to load.
export WINEPREFIX=$build/wine-prefix
export WINEPATH="Z:${unpacked//\//\\}\\bin"
output=$("$here/../../cmake/wine-run" "$scratch/host/default_services_host.exe" | tr -d '\r') ||
  fail "the host exited with $?"
[[ $output == "NE=42 separator=;" ]] || fail "the host printed '$output'"
echo "check_windows_zip: ok"
