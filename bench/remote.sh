#!/usr/bin/env bash
# The command channel: how long each command takes when no Cuebrow runs, and the main thread's
# longest stall (bench_ping_probe, _NET_WM_PING back to back) while clients of the channel are at
# work: none, a status every few milliseconds, the hostile clients of tests/e2e/remote.sh, and a
# well-formed load of the largest script a load takes (8 MiB).
#
# Usage: bench/remote.sh [path/to/cuebrow] [path/to/bench_ping_probe] [seconds per case]
# CASES="nothing bigload" picks cases (default: all).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
app=${1:-$root/build-bench/bin/cuebrow}
probe=${2:-$root/build-bench/bin/bench_ping_probe}
seconds=${3:-4}
source "$root/scripts/xvfb-lib.sh"
source "$root/scripts/folders-lib.sh"

work=$(mktemp -d)
cleanup() {
  kill "${app_pid:-}" "${client_pid:-}" 2>/dev/null || true
  # Waited for, so that nothing still writes into the folder as it goes.
  wait 2>/dev/null || true
  kill "${XVFB_PID:-}" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
unset XDG_CONFIG_HOME XDG_DATA_HOME
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
start_private_xvfb 1512x982x24
socket="$XDG_RUNTIME_DIR/cuebrow-_${DISPLAY#:}"

ms() { echo $(($(date +%s%N) / 1000000)); }
echo "with no Cuebrow running (ms per command, 5 runs):"
for command in --toggle --status "--pace 140" --show; do
  times=()
  for _ in 1 2 3 4 5; do
    start=$(ms)
    # shellcheck disable=SC2086
    "$app" $command >/dev/null 2>&1 || true
    times+=($(($(ms) - start)))
  done
  printf '  %-12s %s\n' "$command" "${times[*]}"
done

mkdir -p "$(config_folder)" "$(data_folder)"
echo '{"hasCompletedOnboarding": true}' >"$(config_folder)/config.json"
for i in $(seq 1 300); do printf 'Line %d of the talk, with **bold** words.\n\n' "$i"; done \
  >"$(data_folder)/clipboard-content.md"
"$app" >"$work/log" 2>&1 &
app_pid=$!
for _ in $(seq 1 200); do
  window=$(xdotool search --onlyvisible --name '^Cuebrow$' 2>/dev/null | head -1) && [[ -n $window ]] && break
  sleep 0.1
done
until "$app" --status >/dev/null 2>&1; do sleep 0.1; done
sleep 2

printf '\n%-22s %8s %8s %8s %8s\n' "while" "max ms" "p99 ms" ">16.7ms" pings
for kind in ${CASES:-nothing statuses silent slow bigline bigload garbage flood load8m}; do
  case $kind in
    nothing) ;;
    statuses) (while :; do "$app" --status >/dev/null 2>&1; done) & client_pid=$! ;;
    *) (while :; do node "$root/scripts/hostile-client.js" "$socket" "$kind" >/dev/null 2>&1; done) &
       client_pid=$! ;;
  esac
  read -r worst p99 over count < <("$probe" "$window" "$seconds")
  printf '%-22s %8s %8s %8s %8s\n' "$kind" "$worst" "$p99" "$over" "$count"
  if [[ -n ${client_pid:-} ]]; then
    kill -- "$client_pid" 2>/dev/null || true
    wait "$client_pid" 2>/dev/null || true
    client_pid=
  fi
  sleep 1
done
