#!/usr/bin/env bash
# What README.md and docs/*.md tell a user to run must exist and work:
#   check_docs.sh <source dir> <build dir> <ridconv binary>
# - every relative link leads to a file (and a #heading in it, when named);
# - every scripts/NAME named is an executable script, and a VAR=value given
#   before one is a variable that script reads;
# - every path of the source tree named in backquotes, and every folder and
#   file of a Layout section's tree, exists;
# - every cmake -DNAME and PRIDC_NAME is an option or cache variable of the
#   build, a macro of the C header (PRIDC_OK, PRIDC_CALL, ...), or the Python
#   package's environment variable;
# - every ctest -L LABEL and -R NAME selects tests of this build;
# - every ridconv option listed is one ridconv --help lists, and the example
#   tables and the batch example print what the docs say they print;
# - the release the packages' file names and the library's own version show
#   is the project's.
set -euo pipefail

source_dir=$1
build=$(realpath "$2")
ridconv=$(realpath "$3")
cd "$source_dir"

docs=(README.md docs/*.md)
failures=0
fail() {
  echo "check_docs: $*" >&2
  failures=$((failures + 1))
}

# The anchor a heading gets: lower case, punctuation dropped, blanks to '-'.
slug() { tr '[:upper:]' '[:lower:]' <<<"$1" | sed 's/[^a-z0-9 _-]//g; s/ /-/g'; }
has_heading() {
  local heading
  while read -r heading; do
    [[ $(slug "$heading") == "$2" ]] && return 0
  done < <(sed -n 's/^#\{1,6\} \(.*\)/\1/p' "$1")
  return 1
}

# --- links -------------------------------------------------------------------

for doc in "${docs[@]}"; do
  dir=$(dirname "$doc")
  while read -r link; do
    [[ $link == *://* || $link == mailto:* ]] && continue
    path=${link%%#*}
    anchor=
    [[ $link == *#* ]] && anchor=${link#*#}
    if [[ -z $path ]]; then
      target=$doc
    else
      target=$(realpath -m --relative-to=. "$dir/$path")
    fi
    [[ -e $target ]] || { fail "$doc: link to missing $link"; continue; }
    if [[ -n $anchor ]] && ! has_heading "$target" "$anchor"; then
      fail "$doc: link to $link: no such heading"
    fi
  done < <(grep -o '\](\([^)]*\))' "$doc" | sed 's/^](\(.*\))$/\1/')
done

# --- scripts and their variables -------------------------------------------------

while read -r script; do
  [[ -x $script ]] || fail "names $script, which is not an executable script"
done < <(grep -oh '\bscripts/[a-z0-9-]*[a-z0-9]' "${docs[@]}" | sort -u)

while read -r variable script; do
  [[ -f $script ]] && ! grep -q "\b$variable\b" "$script" &&
    fail "$script does not read $variable"
done < <(grep -ohE '(^|[ `(])([A-Z][A-Z_]*=[^ ]+ )+scripts/[a-z0-9-]+' "${docs[@]}" |
  sed 's/^[ `(]//' | awk '{ for (i = 1; i < NF; i++) { split($i, kv, "="); print kv[1], $NF } }' | sort -u)

# --- source paths ------------------------------------------------------------

# `platform/port/Port.h`, ...: a placeholder (<name>) or a pattern is no path.
while read -r path; do
  [[ -e $path ]] || fail "names $path, which the source tree does not have"
done < <(grep -ohE '`(include|src|platform|tools|tests|bench|fuzz|cmake|python|java|docs)/[^` ]*`' \
  "${docs[@]}" | tr -d '`' | grep -v '[<*]' | sort -u)

# The tree under "## Layout": a line that starts at the margin names folders
# or files of the source tree, one indented by two spaces files or folders in
# the folder above it; each line names them before its first word that is
# neither ("the ...").
for doc in "${docs[@]}"; do
  while read -r path; do
    [[ -e $path ]] || fail "$doc: its layout names $path, which the source tree does not have"
  done < <(awk '
    /^## Layout$/ { section = 1; next }
    section && /^## / { exit }
    section && /^```/ { block = !block; next }
    !block { next }
    { indented = ($0 ~ /^  [^ ]/); if ($0 !~ /^[^ ]/ && !indented) next }
    {
      for (i = 1; i <= NF; i++) {
        word = $i; sub(/,$/, "", word)
        if (word !~ /[\/.]/ || word ~ /[()]/) break
        if (indented) print folder word; else { print word; if (i == 1) folder = word }
      }
    }' "$doc")
done

# --- build options -----------------------------------------------------------

# The build's options and cache variables, the macros of the C header, the
# macros a host defines for the public headers, and the environment variables
# that the Python package reads.
declared=$({ cat CMakeLists.txt cmake/*.cmake python/CMakeLists.txt tests/CMakeLists.txt |
  sed -nE 's/.*option\(([A-Z_]+) .*/\1/p; s/.*set\(([A-Z_]+) .*CACHE.*/\1/p'
  sed -nE 's/^#define (PRIDC_[A-Z_]+).*/\1/p' include/ProductResourceIDConvert/ProductResourceIDConvertC.h
  grep -ohE 'defined\(PRIDC_[A-Z_]+\)' include/ProductResourceIDConvert/*.h | sed -E 's/defined\((.*)\)/\1/'
  sed -nE 's/^ENVIRONMENT_VARIABLE = "([A-Z_]+)"$/\1/p' python/productresourceidconvert/_library.py \
    python/productresourceidconvert/_accelerator.py; } |
  sort -u)
while read -r name; do
  [[ $name == CMAKE_* ]] && continue
  grep -qx "$name" <<<"$declared" || fail "names the build option $name, which the build does not have"
done < <({ grep -ohE '(^|[ `])-D[A-Z_]+' "${docs[@]}" | sed 's/.*-D//'
  grep -ohE '\bPRIDC_[A-Z_]+' "${docs[@]}"; } | sort -u)

# --- ctest labels and test names ---------------------------------------------------

count_tests() { ctest --test-dir "$build" -N "$@" | sed -n 's/^Total Tests: //p'; }
# PRIDC_LABELS_LEFT_OUT names labels whose tests this build leaves out.
while read -r option value; do
  [[ $option == -L && " ${PRIDC_LABELS_LEFT_OUT:-} " == *" $value "* ]] && continue
  (($(count_tests "$option" "$value") > 0)) || fail "ctest $option $value selects no test"
done < <(grep -ohE 'ctest [^`;]*-[LR] [^ `;]+' "${docs[@]}" | sed -E 's/.*(-[LR]) /\1 /' | sort -u)

# --- ridconv -----------------------------------------------------------------------

help=$("$ridconv" --help)
while read -r option; do
  grep -qE -- "(^|[ ,])$option( |$)" <<<"$help" || fail "ridconv has no option $option"
done < <(sed -n 's/^- `\(--[a-z-]*\).*/\1/p' docs/ridconv.md | sort -u)

# | `command` | converts | `ridconv ARGS` | `OUTPUT` [and `OUTPUT`] |
while IFS=$'\t' read -r arguments expected; do
  expected=${expected//\\n/$'\n'}
  read -r -a words <<<"$arguments"
  got=$("$ridconv" "${words[@]}" 2>&1) || true
  [[ $got == "$expected" ]] || fail "'ridconv $arguments' prints '$got', the docs say '$expected'"
done < <(grep -h '^| `[a-z0-9]*` | .* | `ridconv [^`]*` | `' README.md docs/ridconv.md |
  sed -E 's/.*\| `ridconv ([^`]*)` \| (.*) \|$/\1\t\2/; s/` and `/\\n/g; s/`//g')

# The batch example: "    $ COMMAND" and the lines under it; those that
# begin with "ridconv:" go to stderr, the others to stdout.
example=$(awk '/^    \$ .*\| ridconv / { on = 1; print substr($0, 7); next }
  on && /^    / { print substr($0, 5); next } on && /^$/ { print ""; next } on { exit }' docs/ridconv.md)
command=$(head -n 1 <<<"$example")
if [[ -z $command ]]; then
  fail "docs/ridconv.md has no batch example"
else
  expected_out=$(tail -n +2 <<<"$example" | grep -v '^ridconv:' || true)
  expected_err=$(tail -n +2 <<<"$example" | grep '^ridconv:' || true)
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/check-docs.XXXXXX")
  trap 'rm -rf "$scratch"' EXIT
  ln -s "$ridconv" "$scratch/ridconv"
  PATH=$scratch:$PATH bash -c "$command" >"$scratch/out" 2>"$scratch/err" || true
  # Trailing empty lines of the example are the page's spacing, not output.
  [[ $(<"$scratch/out") == "$(sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' <<<"$expected_out")" ]] ||
    fail "'$command' prints [$(<"$scratch/out")], the docs say [$expected_out]"
  [[ $(<"$scratch/err") == "$expected_err" ]] ||
    fail "'$command' reports [$(<"$scratch/err")], the docs say [$expected_err]"
fi

# --- the release ------------------------------------------------------------

# What the docs show of the release being built, in the packages' file names
# and in what the library reports of itself, is the project's version.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
number=$(awk -F. '{ print $1 * 10000 + $2 * 100 + $3 }' <<<"$version")
while IFS=: read -r doc shown; do
  release=$(grep -oE '[0-9]+\.[0-9]+\.[0-9]+' <<<"$shown")
  [[ $release == "$version" ]] || fail "$doc: '$shown' names $release; the project is $version"
  reported=$(grep -oE '`[0-9]+`' <<<"$shown" | tr -d '`' || true)
  [[ -z $reported || $reported == "$number" ]] ||
    fail "$doc: '$shown' gives $reported for $version, which is $number"
done < <(grep -oHE "_[0-9]+\.[0-9]+\.[0-9]+_[a-z0-9]+\.deb|ProductResourceIDConvert-[0-9]+\.[0-9]+\.[0-9]+-win(32|64)|productresourceidconvert-[0-9]+\.[0-9]+\.[0-9]+-py3|version: [0-9]+\.[0-9]+\.[0-9]+ \(|\\(\`'[0-9]+\.[0-9]+\.[0-9]+'\`(, \`[0-9]+\`)?" \
  "${docs[@]}")

((failures == 0))
