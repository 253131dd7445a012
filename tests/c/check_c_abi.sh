#!/usr/bin/env bash
# The C library's ABI against the baseline committed for its architecture,
# with libabigail, so that a change that breaks C callers fails:
#   check_c_abi.sh check  HEADERS_DIR BASELINE_DIR LIBRARY
#   check_c_abi.sh update HEADERS_DIR BASELINE_DIR LIBRARY   (re)writes the baseline
# The baseline is tests/c/abi/libProductResourceIDConvertC.<arch>.abi, one per
# architecture: the types differ in size (size_t). Only what HEADERS_DIR
# declares counts, read off the library's DWARF, so a build without debug
# information (Release) is skipped (exit 77), as is an architecture that has
# no baseline. A function added in a new version node is compatible: it is
# reported, and taken into the baseline by `update`; one added in a node the
# baseline has already, a changed one and a removed one fail. Every function
# symbol of the baseline and of the library must come with its declaration,
# which abidiff compares: a function without one would not be compared at
# all, so such a baseline is refused, and never written.
set -euo pipefail
mode=$1
headers=$2
baselines=$3
library=$4
fail() { echo "check_c_abi: $*" >&2; exit 1; }
skip() { echo "check_c_abi: skipped: $*"; exit 77; }

case $(LC_ALL=C readelf -h "$library" | sed -n 's/^ *Machine: *//p') in
  "Advanced Micro Devices X86-64") arch=x86_64 ;;
  "Intel 80386") arch=i386 ;;
  *) arch=$(uname -m) ;;
esac
baseline=$baselines/libProductResourceIDConvertC.$arch.abi
# grep reads to the end: with -q, readelf could die of SIGPIPE, and pipefail
# would take that for no debug information.
LC_ALL=C readelf -S "$library" | grep '\.debug_info' >/dev/null ||
  skip "$library has no debug information (build type with -g needed)"

# The library's ABI as abidw writes it. No paths of this machine: the one
# source file's path is kept from src/ on, and locations are left out
# altogether.
abi_of_library() {
  abidw --no-corpus-path --no-comp-dir-path --no-show-locs --no-elf-needed --exported-interfaces-only \
    --headers-dir "$headers" --drop-private-types --type-id-style hash "$library" |
    sed "s|path='[^']*/\(src/[^']*\)'|path='\1'|"
}
# Fails unless every function symbol of the ABI file $1 has a declaration.
declarations_complete() {
  local symbols declared missing
  symbols=$(sed -n "/<elf-function-symbols>/,/<\/elf-function-symbols>/s/.*<elf-symbol name='\([^']*\)'.*/\1/p" "$1" | sort)
  declared=$(sed -n "s/.*<function-decl name='[^']*'.* elf-symbol-id='\([^'@]*\)@.*/\1/p" "$1" | sort -u)
  [[ -n $symbols ]] || fail "$2 lists no function"
  missing=$(comm -23 <(echo "$symbols") <(echo "$declared"))
  [[ -z $missing ]] ||
    fail "$2 has no declaration of ${missing//$'\n'/, }, so abidiff would not compare it"
}

case $mode in
  update)
    trap 'rm -f "$baseline.new"' EXIT
    abi_of_library >"$baseline.new"
    declarations_complete "$baseline.new" "abidw's output for $library"
    mv "$baseline.new" "$baseline"
    echo "check_c_abi: wrote $baseline"
    ;;
  check)
    [[ -f $baseline ]] || skip "no ABI baseline for $arch ($baseline)"
    declarations_complete "$baseline" "$baseline"
    current=$(mktemp)
    trap 'rm -f "$current"' EXIT
    abi_of_library >"$current"
    declarations_complete "$current" "abidw's output for $library"
    if ! report=$(abidiff --no-added-syms --no-show-locs --drop-private-types \
      --headers-dir2 "$headers" "$baseline" "$library" 2>&1); then
      echo "$report" >&2
      fail "$library changes the ABI of $baseline: C callers break. A deliberate change is a new major version (docs/c.md)"
    fi
    # Symbols as name@version, of the baseline and of the library.
    old=$(sed -n "s/.*<elf-symbol name='\([^']*\)' version='\([^']*\)'.*/\1@\2/p" "$baseline" | sort)
    new=$(nm -D --defined-only "$library" | awk '$3 ~ /@/ { sub(/@@/, "@", $3); print $3 }' | sort)
    old_nodes=$(sed 's/.*@//' <<<"$old" | sort -u)
    while read -r added; do
      [[ -n $added ]] || continue
      if grep -qxF "${added#*@}" <<<"$old_nodes"; then
        fail "$library adds ${added%@*} to the released node ${added#*@}: a new function goes into a new node"
      fi
      echo "check_c_abi: ${added%@*} added in ${added#*@}: compatible; \`$0 update\` takes it into the baseline"
    done < <(comm -13 <(echo "$old") <(echo "$new"))
    echo "check_c_abi: ok ($arch)"
    ;;
  *)
    fail "unknown mode $mode"
    ;;
esac
