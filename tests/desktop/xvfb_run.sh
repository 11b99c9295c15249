#!/usr/bin/env bash
# Runs a desktop check on the xcb platform against its own X server (Xvfb, 1920x1080 unless
# VELDO_XVFB_SCREEN gives another size), within a deadline. Without an Xvfb binary the check is
# skipped (exit 77) with the reason; otherwise the exit status is the check's (124 when the
# deadline passed).
# Usage: xvfb_run.sh <seconds> <lsan suppressions> <command> [arguments...]
set -u
seconds=$1 supp=$2
shift 2
. "$(dirname "$0")/xvfb_start.sh"
work=$(mktemp -d)
cleanup() {
  stop_xvfb
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
if ! start_xvfb "$work"; then
  if ! command -v Xvfb >/dev/null; then
    echo "SKIPPED: $xvfb_error"
    exit 77
  fi
  echo "FAILED: $xvfb_error" >&2
  exit 1
fi
export QT_QPA_PLATFORM=xcb
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=suppressions=$supp
timeout "$seconds" "$@"
