# Shared by the run script, the end-to-end tests and the benchmarks: starts a private Xvfb on a
# free display. Usage: source this file, then `start_private_xvfb WIDTHxHEIGHTxDEPTH [Xvfb options]`;
# it exports DISPLAY and sets XVFB_PID. The caller stops it with `kill "$XVFB_PID"`.

start_private_xvfb() {
  local geometry=${1:-1512x982x24}
  (($# > 0)) && shift
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  # Xvfb picks the free display itself and writes its number to the descriptor, so parallel
  # starts can never settle on the same display.
  Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp "$@" 3>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  local number=""
  read -r -t 20 number <"$fifo" || true
  rm -f "$fifo"
  if [[ -z "$number" ]]; then
    kill "$XVFB_PID" 2>/dev/null || true
    echo "Could not start Xvfb" >&2
    return 1
  fi
  export DISPLAY=":$number"
  local i
  for i in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  echo "Xvfb on $DISPLAY does not answer" >&2
  return 1
}
