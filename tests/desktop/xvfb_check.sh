#!/usr/bin/env bash
# The program at a real X server: starts Xvfb, starts the program with its windows, waits until
# the action panel is mapped and drawn, saves a screenshot of it, closes it as a user does and
# checks that the program ends with status 0.
# Usage: xvfb_check.sh <program> <x11_window_check> <output directory> <lsan suppressions>
# The output directory is its own: the user-path check, which may run at the same time, clears its.
set -u
program=$1 checker=$2 out=$3 supp=$4
. "$(dirname "$0")/xvfb_start.sh"
work=$(mktemp -d)
program_pid=""

cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  stop_xvfb
  wait 2>/dev/null
  rm -rf "$work"
}
fail() {
  echo "FAILED: $*" >&2
  [ -s "$work/program.log" ] && { echo "--- the program's output:" >&2; cat "$work/program.log" >&2; }
  cleanup
  exit 1
}

mkdir -p "$out"
rm -f "$out/action-panel.png"
start_xvfb "$work" || fail "$xvfb_error"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=suppressions=$supp
"$program" >"$work/program.log" 2>&1 &
program_pid=$!

"$checker" "Action Panel" "$out/action-panel.png" 120 || fail "the action panel did not come up as an X window"

# Closed through its window, the program ends by itself.
for _ in $(seq 1 600); do
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$program_pid" 2>/dev/null; then
  fail "the program was still running 60 s after its action panel was closed"
fi
wait "$program_pid"
status=$?
program_pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status after its action panel was closed"
[ -s "$out/action-panel.png" ] || fail "no screenshot was saved"
echo "the program ended with status 0; screenshot: $out/action-panel.png"
cleanup
exit 0
