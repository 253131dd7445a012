#!/usr/bin/env bash
# ridconv reading an anonymous pipe of the system that runs the suite, from a
# producer that sends a line and waits for its result before the next: each
# result must come before ridconv waits for more input. On Linux the pipe is
# ridconv's own; under wine ridconv.exe is given a Linux pipe, whose readiness
# wine cannot tell (PeekNamedPipe fails on it), which is what a user's
# `producer | ridconv.exe` does.
#   check_pipe_stream.sh RIDCONV [EMULATOR]
set -euo pipefail

ridconv=$1
emulator=${2:-}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# Only a ridconv that holds results back until the input ends waits this long.
patience=30

child=
fail() {
  echo "FAIL: $*" >&2
  [[ -n $child ]] && kill "$child" 2>/dev/null
  exit 1
}

check() {
  local -a run=()
  [[ -n $emulator ]] && run+=("$emulator")
  run+=("$ridconv" "$@" devid2fdn)
  coproc RIDCONV { "${run[@]}" 2>"$dir/err"; }
  child=$RIDCONV_PID
  # Copies of our own: bash closes the coproc's descriptors when it reaps
  # ridconv, which may come before its last output has been read. The
  # originals are closed, so that closing the copy ends ridconv's input.
  local to from line
  exec {to}>&"${RIDCONV[1]}" {from}<&"${RIDCONV[0]}"
  eval "exec ${RIDCONV[1]}>&- ${RIDCONV[0]}<&-"
  printf '42\n' >&"$to"
  read -r -t "$patience" line <&"$from" || fail "$*: no result for the first line before more input"
  [[ $line == NE=42 ]] || fail "$*: first result '$line'"
  printf '4' >&"$to"
  printf '3\nbad\n' >&"$to"
  read -r -t "$patience" line <&"$from" || fail "$*: no result for the second line"
  [[ $line == NE=43 ]] || fail "$*: second result '$line'"
  read -r -t "$patience" line <&"$from" || fail "$*: no line for the third"
  [[ -z $line ]] || fail "$*: third line '$line'"
  exec {to}>&-
  local rest
  rest=$(cat <&"$from")
  exec {from}<&-
  [[ -z $rest ]] || fail "$*: more output: '$rest'"
  local status=0
  wait "$child" || status=$?
  child=
  [[ $status == 1 ]] || fail "$*: exit status $status"
  local err
  err=$(tr -d '\r' <"$dir/err")
  [[ $err == "ridconv: line 3: not a device ID: 'bad'" ]] || fail "$*: stderr '$err'"
}

# On worker threads, and on one thread as with tracing on.
check
check --trace 5 --trace-file "$(cd "$dir" && pwd)/trace.log"
echo "ok: each result written before ridconv waits on the pipe"
