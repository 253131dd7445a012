#!/usr/bin/env bash
# Builds tests/subproject, a project that adds this source tree to its own
# build and links the libraries into programs of its own, and runs those
# programs with the parent's ctest. Checks that the project so added leaves
# the rest to the parent: no test of its own in the parent's ctest, no
# compile database or CPack configuration in the parent's build folder, and
# nothing of its own installed by the parent's install.
#   check_subproject.sh SOURCE_DIR GENERATOR C_COMPILER CXX_COMPILER
#   check_subproject.sh SOURCE_DIR GENERATOR --toolchain FILE [WINDOWS_PREFIX]
set -euo pipefail

source_dir=$1
generator=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [[ $3 == --toolchain ]]; then
  compilers=(--toolchain "$4" -DPRIDC_WINDOWS_PREFIX="${5:-}")
else
  compilers=(-DCMAKE_C_COMPILER="$3" -DCMAKE_CXX_COMPILER="$4")
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/pridc-subproject.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
build=$scratch/build
log=$scratch/log

fail() {
  echo "check_subproject: $*" >&2
  exit 1
}
step() {
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    fail "failed: $*"
  fi
}

step cmake -S "$here" -B "$build" -G "$generator" "${compilers[@]}" \
  -DPRIDC_SOURCE_DIR="$source_dir"
grep '^-- Targets of the added project:' "$log"
step cmake --build "$build" --parallel 4

[[ ! -e $build/compile_commands.json ]] || fail "the parent's build has a compile database"
[[ ! -e $build/CPackConfig.cmake ]] || fail "the parent's build has a CPack configuration"

tests=$(ctest --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: //p' | sort | tr '\n' ' ')
[[ $tests == "c_host default_services_host " ]] || fail "the parent's ctest lists: $tests"
step ctest --test-dir "$build" --output-on-failure

step cmake --install "$build" --prefix "$scratch/prefix"
installed=$(cd "$scratch/prefix" && find . -type f | sort | tr '\n' ' ')
[[ $installed == "./bin/c_host " || $installed == "./bin/c_host.exe " ]] ||
  fail "the parent's install installs: $installed"
echo "check_subproject: ok"
