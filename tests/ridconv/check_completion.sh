#!/usr/bin/env bash
# ridconv's bash completion, installed and completed the way bash does it:
#   check_completion.sh <build dir> <config>
# Installs the runtime and ridconv components into a scratch prefix, has bash-completion
# load the completion from there on demand, completes a table of command
# lines in this non-interactive bash and compares the word lists with what
# the installed ridconv itself lists in --help and in its trace level message.
set -euo pipefail

build=$1
config=$2

scratch=$(mktemp -d "${TMPDIR:-/tmp}/ridconv-completion.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
failures=0

fail() {
  echo "check_completion: $*" >&2
  failures=$((failures + 1))
}

for component in runtime ridconv; do
  cmake --install "$build" --prefix "$prefix" --config "$config" --component "$component" >/dev/null
done
libdir=$(dirname "$(find "$prefix" -name libProductResourceIDConvert.so.1)")
ridconv=(env "LD_LIBRARY_PATH=$libdir" "$prefix/bin/ridconv")

# --- What ridconv says it accepts ---------------------------------------------

help=$("${ridconv[@]}" --help)
# "Commands:" is followed by one "  name   summary" line a command.
help_commands=$(awk '/^Commands:/ { on = 1; next } on && /^$/ { exit } on { print $1 }' <<<"$help" | sort)
# "  -h,--help  ...", "  --trace LEVEL  ...": the long form of each option.
help_options=$(awk '/^Options:/ { on = 1; next } on && /^$/ { exit } on && /^  -/ { print $1 }' <<<"$help" |
  tr ',' '\n' | grep -- '^--' | sort)
# "... (1 debug, 2 info, 3 notice, 4 warning, 5 error)": numbers and names.
level_message=$("${ridconv[@]}" --trace no-such-level params 2>&1 >/dev/null || true)
levels=$(sed -n 's/.*(\(.*\)).*/\1/p' <<<"$level_message" | tr -s ', ' '\n' | sort)

[[ -n $help_commands && -n $help_options && -n $levels ]] ||
  { echo "check_completion: could not read ridconv's commands, options or levels" >&2; exit 1; }
[[ $(wc -l <<<"$levels") -eq 10 ]] || fail "trace levels not as expected: $levels"

# --- Loading ----------------------------------------------------------------

# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion
export XDG_DATA_DIRS=$prefix/share
[[ -f $prefix/share/bash-completion/completions/ridconv ]] ||
  { echo "check_completion: not installed in share/bash-completion/completions" >&2; exit 1; }
__load_completion ridconv || { echo "check_completion: bash-completion did not load it" >&2; exit 1; }
registered=$(complete -p ridconv)
[[ $registered =~ -F\ ([^ ]+) ]] || { echo "check_completion: no function in '$registered'" >&2; exit 1; }
function=${BASH_REMATCH[1]}

# --- Completing -------------------------------------------------------------

# Prints the completions of a command line with the cursor at its end, one a
# line, sorted. The line is split into words as readline splits it: at blanks,
# and '=' is a word of its own.
complete_line() {
  local line=$1 word='' c i
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMP_WORDS=()
  for ((i = 0; i < ${#line}; i++)); do
    c=${line:i:1}
    if [[ $c == ' ' || $c == = ]]; then
      [[ -n $word ]] && COMP_WORDS+=("$word")
      [[ $c == = ]] && COMP_WORDS+=("=")
      word=
    else
      word+=$c
    fi
  done
  if [[ -n $word || $line == *' ' ]]; then
    COMP_WORDS+=("$word")
  fi
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  "$function" ridconv "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  ((${#COMPREPLY[@]} == 0)) || printf '%s\n' "${COMPREPLY[@]}" | sort
}

# expect <command line> <completions, one per line>
expect() {
  local got
  got=$(complete_line "$1")
  [[ $got == "$2" ]] || fail "'$1' completed to [${got//$'\n'/ }], expected [${2//$'\n'/ }]"
}

mkdir "$scratch/files" "$scratch/files/sub"
touch "$scratch/files/s.xml" "$scratch/files/notes.txt"
cd "$scratch/files"

commands_starting() { grep "^$1" <<<"$help_commands" || true; }
options_starting() { grep -- "^$1" <<<"$help_options" || true; }

# The word lists are ridconv's own.
expect "ridconv " "$help_commands"
expect "ridconv -" "$help_options"
expect "ridconv --trace " "$levels"
# Prefixes, and options before and after the command.
expect "ridconv fdn" "$(commands_starting fdn)"
expect "ridconv --trace=w" "warning"
expect "ridconv --trace 3 dev" "$(commands_starting dev)"
expect "ridconv --settings=s.xml --trace=error res" "$(commands_starting res)"
expect "ridconv devid2fdn --tr" "$(options_starting --tr)"
# A command's values are device IDs or DNs: nothing to offer, and no second
# command.
expect "ridconv devid2fdn " ""
expect "ridconv params d" ""
# "--" ends the options: after it no option, and the command if none came
# before; a "--" that is an option's value ends nothing.
expect "ridconv -- " "$help_commands"
expect "ridconv -- -" ""
expect "ridconv --trace 3 -- dev" "$(commands_starting dev)"
expect "ridconv devid2fdn -- -" ""
expect "ridconv devid2fdn 1 -- --trace " ""
expect "ridconv -- devid2fdn " ""
expect "ridconv --settings -- " "$help_commands"
# File arguments: a settings file is XML (or a directory on the way to one);
# a trace file is any file.
expect "ridconv --settings " $'s.xml\nsub'
expect "ridconv params --settings=s." "s.xml"
expect "ridconv --trace 1 --trace-file " $'notes.txt\ns.xml\nsub'
expect "ridconv --trace-file n" "notes.txt"

((failures == 0)) || exit 1
