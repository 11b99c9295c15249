#!/usr/bin/env bash
# A new user's path through the program's windows at a real X server (Xvfb): starts Xvfb and runs
# the user-path checker on it. Without an Xvfb binary the check is skipped (exit 77) with the reason.
# Usage: user_path.sh <user_path_check> <program directory> <output directory> <lsan suppressions>
set -u
checker=$1 programdir=$2 out=$3 supp=$4
. "$(dirname "$0")/xvfb_start.sh"
work=$(mktemp -d)
cleanup() {
  stop_xvfb
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$out"
rm -f "$out/action-panel.png" "$out/iv-panel.png" "$out/eb-panel.png" "$out/user-path.iv"
if ! start_xvfb "$work"; then
  if ! command -v Xvfb >/dev/null; then
    echo "SKIPPED: $xvfb_error"
    exit 77
  fi
  echo "FAILED: $xvfb_error" >&2
  exit 1
fi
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
