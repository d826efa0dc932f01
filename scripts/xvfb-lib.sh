# Shared by the run script, the end-to-end tests and the benchmarks: starts a private Xvfb on a
# free display. Usage: source this file, then `start_private_xvfb WIDTHxHEIGHTxDEPTH [Xvfb options]`;
# it exports DISPLAY and sets XVFB_PID. The caller stops it with `kill "$XVFB_PID"`.

# The one limit of every wait, in whole seconds, as in the C++ tests (tests/support/Wait.h):
# 120 times CUEBROW_TEST_TIMEOUT_SCALE, a factor that slow machines raise (below 1 or unreadable,
# it counts as 1). A safety net for a test whose event never comes, never the pace.
wait_limit_seconds() {
  awk -v scale="${CUEBROW_TEST_TIMEOUT_SCALE:-1}" 'BEGIN {
    factor = (scale ~ /^([0-9]+\.?[0-9]*|\.[0-9]+)$/ && scale + 0 >= 1) ? scale + 0 : 1
    printf "%d\n", int(120 * factor + 0.999) }'
}

start_private_xvfb() {
  local geometry=${1:-1512x982x24}
  (($# > 0)) && shift
  local limit fifo
  limit=$(wait_limit_seconds)
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  # Xvfb picks the free display itself and writes its number to the descriptor once it accepts
  # clients, so parallel starts can never settle on the same display.
  # -noreset: by default the server resets when its last client goes, forgetting what a client
  # set (monitors, a background) and refusing a client that connects meanwhile; the check below
  # is such a last client, and the program started next (a window manager, the app) came in that
  # gap now and then on a busy machine.
  # -r: no key repeats. A busy machine can hold a synthetic key press past the repeat delay
  # before its release is read, and the repeats then count as further presses (ten Right keys
  # once moved a slider more than twenty steps).
  Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp -noreset -r "$@" 3>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  local number=""
  read -r -t "$limit" number <"$fifo" || true
  rm -f "$fifo"
  if [[ -z "$number" ]]; then
    kill "$XVFB_PID" 2>/dev/null || true
    echo "Could not start Xvfb" >&2
    return 1
  fi
  export DISPLAY=":$number"
  local deadline=$((SECONDS + limit))
  until xdpyinfo >/dev/null 2>&1; do
    if ((SECONDS >= deadline)); then
      echo "Xvfb on $DISPLAY does not answer" >&2
      return 1
    fi
    sleep 0.05
  done
}
