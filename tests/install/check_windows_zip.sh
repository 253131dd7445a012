#!/usr/bin/env bash
# Packs the Windows build with `cpack -G ZIP` into a scratch folder and checks
# that the archive holds what a host needs: the two DLLs and their import
# libraries, the headers, the CMake package, ridconv.exe and the run-time
# DLLs (MinGW's C++ run-time, ACE) that Windows does not have.
#   check_windows_zip.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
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
  lib/cmake/ProductResourceIDConvert/ProductResourceIDConvertTargets.cmake; do
  grep -qxF "$entry" <<<"$contents" || fail "the archive has no $entry"
done
echo "check_windows_zip: ok"
