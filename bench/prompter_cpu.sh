#!/usr/bin/env bash
# CPU used by the running app over 10 s of auto-scroll at speed 2.5 (medium, 6.4 points per
# second) at the default 450 x 256 size, against the same app idle, in one run under a private
# Xvfb. Usage: bench/prompter_cpu.sh [path/to/cuebrow] [seconds]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=${1:-$root/build/bin/cuebrow}
seconds=${2:-10}
source "$root/scripts/xvfb-lib.sh"

work=$(mktemp -d)
trap 'kill "${app_pid:-}" 2>/dev/null || true; kill "${XVFB_PID:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
start_private_xvfb 1512x982x24
ticks=$(getconf CLK_TCK)

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

measure() { # $1: autoScrollEnabled; prints app and X server CPU in % of one core
  export HOME="$work/home-$1"
  local dir="$HOME/Library/Application Support/Cuebrow"
  mkdir -p "$dir"
  for i in $(seq 1 300); do echo "Line $i of a long talk with **bold** and _italic_ words."; done \
    >"$dir/clipboard-content.md"
  echo "{\"hasCompletedOnboarding\": true, \"autoScrollEnabled\": $1, \"scrollSpeed\": 2.5," \
       "\"scrollRate\": \"medium\"}" >"$dir/config.json"
  "$bin" >/dev/null 2>&1 &
  app_pid=$!
  sleep 2 # start-up and first render are not part of the steady state
  local a0 x0 a1 x1
  a0=$(cpu_ticks "$app_pid"); x0=$(cpu_ticks "$XVFB_PID")
  sleep "$seconds"
  a1=$(cpu_ticks "$app_pid"); x1=$(cpu_ticks "$XVFB_PID")
  kill "$app_pid"; wait "$app_pid" || true; app_pid=
  awk -v a=$((a1 - a0)) -v x=$((x1 - x0)) -v t="$ticks" -v s="$seconds" \
    'BEGIN { printf "%.2f %.2f\n", 100 * a / t / s, 100 * x / t / s }'
}

read -r idle_app idle_x < <(measure false)
read -r scroll_app scroll_x < <(measure true)
printf '%-28s %10s %10s\n' "" "app %core" "Xvfb %core"
printf '%-28s %10s %10s\n' "idle" "$idle_app" "$idle_x"
printf '%-28s %10s %10s\n' "auto-scroll 6.4 pt/s" "$scroll_app" "$scroll_x"
awk -v i="$idle_app" -v s="$scroll_app" 'BEGIN { printf "auto-scroll above idle: %.2f %% of one core (goal < 3)\n", s - i }'
