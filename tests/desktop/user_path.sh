#!/usr/bin/env bash
# A new user's path through the program's windows at a real X server (Xvfb): starts Xvfb and runs
# the user-path checker on it. Without an Xvfb binary the check is skipped (exit 77) with the reason.
# Usage: user_path.sh <user_path_check> <program directory> <output directory> <lsan suppressions>
set -u
checker=$1 programdir=$2 out=$3 supp=$4
if ! command -v Xvfb >/dev/null; then
  echo "SKIPPED: Xvfb is not installed, so there is no X server to run the windows on (bash scripts/setup.sh installs it)"
  exit 77
fi
work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$out"
rm -f "$out/action-panel.png" "$out/iv-panel.png" "$out/eb-panel.png" "$out/user-path.iv"

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 300); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
display=$(head -n1 "$work/display" 2>/dev/null)
if [ -z "$display" ]; then
  echo "FAILED: Xvfb could not start: $(cat "$work/xvfb.log")" >&2
  exit 1
fi
echo "Xvfb on :$display"
export DISPLAY=":$display"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=suppressions=$supp
timeout 260 "$checker" "$programdir" "$out"
status=$?
[ "$status" -eq 0 ] || { echo "FAILED: the user path ended with status $status" >&2; exit 1; }
for f in action-panel.png iv-panel.png eb-panel.png; do
  [ -s "$out/$f" ] || { echo "FAILED: no screenshot $out/$f" >&2; exit 1; }
done
echo "screenshots in $out"
exit 0
