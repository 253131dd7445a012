#!/usr/bin/env bash
# Checks what the C library exports: exactly the functions its header
# declares, which are exactly those its .def file lists, and no C++ name; on
# ELF each under a version node of its version script.
#   check_c_exports.sh HEADER DEF MAP LIBRARY               ELF: the dynamic symbols
#   check_c_exports.sh --pe OBJDUMP HEADER DEF DLL          a DLL's export table
set -euo pipefail
objdump=
if [[ $1 == --pe ]]; then
  objdump=$2
  shift 2
fi
header=$1
def=$2
if [[ -z $objdump ]]; then
  map=$3
  library=$4
else
  library=$3
fi
fail() { echo "check_c_exports: $*" >&2; exit 1; }
# Two sorted lists that must be equal; says what one has that the other lacks.
same() {
  local missing extra
  missing=$(comm -23 <(echo "$2") <(echo "$4"))
  extra=$(comm -13 <(echo "$2") <(echo "$4"))
  [[ -z $missing && -z $extra ]] ||
    fail "$3 and $1 differ: only in $1: [${missing//$'\n'/ }]; only in $3: [${extra//$'\n'/ }]"
}

# "PRIDC_C_API int PRIDC_CALL pridc_devid_to_fdn(..." gives pridc_devid_to_fdn.
declared=$(grep -o 'PRIDC_CALL pridc_[a-z0-9_]*(' "$header" | sed 's/^PRIDC_CALL //; s/($//' | sort)
[[ -n $declared ]] || fail "$header declares no function"
# The EXPORTS section: one name per line, after comments.
listed=$(awk '/^EXPORTS/ { on = 1; next } on { sub(/;.*/, ""); if (NF) print $1 }' "$def" | sort)
same "$header" "$declared" "$def" "$listed"

if [[ -z $objdump ]]; then
  nodes=$(sed -n 's/^\([A-Za-z0-9_.]*\)[[:space:]]*{.*/\1/p' "$map" | sort)
  [[ -n $nodes ]] || fail "$map defines no version node"
  # "0000000000003230 T pridc_devid_to_fdn@@PRIDC_1.1"; the version nodes
  # themselves show as absolute symbols of their own name.
  symbols=$(nm -D --defined-only "$library" | awk '{ print $3 }' | grep -vxF -f <(echo "$nodes") || true)
  while read -r symbol; do
    [[ $symbol == *@* ]] || fail "$library exports $symbol with no version"
    name=${symbol%%@*}
    node=${symbol##*@}
    grep -qxF "$node" <<<"$nodes" || fail "$library exports $name under $node, no node of $map"
  done <<<"$symbols"
  exported=$(sed 's/@.*//' <<<"$symbols" | sort)
else
  # The name pointer table of `objdump -p`, from its heading to the next
  # blank line: "\t[   3] pridc_...".
  exported=$("$objdump" -p "$library" | awk '
    /^\[Ordinal\/Name Pointer\] Table/ { names = 1; next }
    names && NF == 0 { names = 0 }
    names { sub(/^[ \t]*\[[ \t]*[0-9]+\] /, ""); print }' | sort)
fi
if grep -E '^_Z|^\?' <<<"$exported"; then
  fail "$library exports C++ names"
fi
same "$def" "$listed" "$library" "$exported"
echo "check_c_exports: ok"
