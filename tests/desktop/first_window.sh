#!/usr/bin/env bash
# Start-up measured as a whole process: the program, started at an X server with
# VELDO_QUIT_AT_FIRST_WINDOW set, draws its first window (the action panel), says how much process time it had used
# by then and ends by itself with status 0.
# Usage: first_window.sh <program> <seconds>
set -u
program=$1 seconds=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
VELDO_QUIT_AT_FIRST_WINDOW=1 timeout "$seconds" "$program" >"$work/out" 2>"$work/err"
status=$?
cat "$work/err"
if [ "$status" -ne 0 ]; then
  echo "FAILED: the program ended with status $status (124: still running after $seconds s)" >&2
  exit 1
fi
line=$(grep -E '^first window drawn after [0-9]+\.[0-9]{3} s of process time \(user [0-9.]+ s, system [0-9.]+ s\): ".*Action Panel"$' "$work/err")
[ -n "$line" ] || { echo "FAILED: no line giving the process time of the first window" >&2; exit 1; }
[ "$(grep -c '^first window drawn' "$work/err")" -eq 1 ] || { echo "FAILED: the time was given more than once" >&2; exit 1; }
exit 0
