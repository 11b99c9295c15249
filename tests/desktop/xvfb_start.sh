# Starts an X server (Xvfb, 1920x1080 or the size in VELDO_XVFB_SCREEN, 24 bits) for the desktop
# checks. Sourced by their scripts.
# start_xvfb <work directory>: Xvfb picks a free display number and writes it once it accepts
# connections; on success DISPLAY is exported, the platform variables that would take Qt elsewhere
# are unset, `xvfb_pid` holds the server's process and the status is 0. On failure `xvfb_error`
# says why and the status is 1. stop_xvfb ends the server.
xvfb_pid=""
xvfb_error=""
start_xvfb() {
  local work=$1
  if ! command -v Xvfb >/dev/null; then
    xvfb_error="Xvfb is not installed, so there is no X server to run the windows on (bash scripts/setup.sh installs it)"
    return 1
  fi
  Xvfb -displayfd 3 -screen 0 "${VELDO_XVFB_SCREEN:-1920x1080}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 1 300); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  local display
  display=$(head -n1 "$work/display" 2>/dev/null)
  if [ -z "$display" ]; then
    xvfb_error="Xvfb could not start: $(cat "$work/xvfb.log")"
    return 1
  fi
  echo "Xvfb on :$display"
  export DISPLAY=":$display"
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM
  return 0
}
stop_xvfb() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
}
