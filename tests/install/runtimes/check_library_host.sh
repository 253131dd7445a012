#!/usr/bin/env bash
# Builds docs/library.md's host on the default services as a host of the
# class over the C surface, and runs it:
#   check_library_host.sh <library.md> <dir> <runner> <c++> <flags and libraries...>
# The host is the page's C++ block that loads its settings with
# default_settings::loadFile, as check_doc_examples.py runs it (a block
# without main() made a whole program: its #include lines, then the rest as
# the body of main()), with the path it loads replaced by that of a settings
# file that loads. The source, the settings and the program go into <dir>;
# <c++> builds it with -DPRIDC_CLASS_OVER_C and then <flags and
# libraries...> (the C library among them), and <runner> runs it (wine, say,
# which is given the settings by their Windows name; empty for none). It
# must load its settings (nothing on stderr) and print "NE=42", as the page
# says: the source of a host of the linked class, unchanged, works over C.
set -euo pipefail

doc=$1
dir=$2
runner=$3
compiler=$4
shift 4

fail() {
  echo "check_library_host: $*" >&2
  exit 1
}

# The block's lines, without the fences.
block=$(awk '
  /^```cpp$/ { inside = 1; text = ""; next }
  inside && /^```$/ {
    inside = 0
    if (text ~ /default_settings::loadFile/) { printf "%s", text; exit }
    next
  }
  inside { text = text $0 "\n" }' "$doc")
[[ -n $block ]] || fail "$doc has no C++ block that calls default_settings::loadFile"
path=$(grep -o 'loadFile("[^"]*"' <<<"$block" | sed 's/^loadFile("//; s/"$//')
[[ -n $path ]] || fail "the host of $doc loads no file by a literal path"

settings=$dir/library_host.xml
echo '<vorn><eam><dn_separator>;</dn_separator></eam></vorn>' >"$settings"
if [[ $runner == *wine* ]]; then
  settings="Z:${settings//\//\\}"
fi
block=${block//\"$path\"/R\"($settings)\"}
source=$dir/library_host.cpp
if grep -q '\bmain *(' <<<"$block"; then
  printf '%s\n' "$block" >"$source"
else
  {
    grep '^#include' <<<"$block"
    echo
    echo 'int main(void) {'
    grep -v '^#include' <<<"$block"
    echo '  return 0;'
    echo '}'
  } >"$source"
fi
program=$dir/library_host
"$compiler" -DPRIDC_CLASS_OVER_C "$source" "$@" -o "$program" >"$dir/library_host.log" 2>&1 ||
  { cat "$dir/library_host.log" >&2; fail "the host does not build over C: $compiler $*"; }
[[ -f $program.exe ]] && program+=.exe
output=$(${runner:+"$runner"} "$program" 2>"$dir/library_host.err" | tr -d '\r') ||
  fail "the host exited with $?: $(cat "$dir/library_host.err")"
[[ ! -s $dir/library_host.err ]] || fail "the host said: $(cat "$dir/library_host.err")"
[[ $output == "NE=42" ]] || fail "the host printed '$output'"

