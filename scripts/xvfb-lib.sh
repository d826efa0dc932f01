# Shared by the run script and the end-to-end tests: starts a private Xvfb on a free display.
# Usage: source this file, then `start_private_xvfb WIDTHxHEIGHTxDEPTH`; it exports DISPLAY and
# sets XVFB_PID. The caller stops it with `kill "$XVFB_PID"`.

start_private_xvfb() {
  local geometry=${1:-1512x982x24}
  local n
  for n in $(seq 90 189); do
    if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then
      Xvfb ":$n" -screen 0 "$geometry" -nolisten tcp >/dev/null 2>&1 &
      XVFB_PID=$!
      local i
      for i in $(seq 1 100); do
        if DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
          export DISPLAY=":$n"
          return 0
        fi
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.05
      done
      kill "$XVFB_PID" 2>/dev/null || true
    fi
  done
  echo "Could not start Xvfb on a free display" >&2
  return 1
}
