#!/usr/bin/env bash
# CPU of auto-scroll at speed 2.5 (medium, 6.4 points per second) at the default 450 x 256 size,
# for the app (and the X server) against its peer, the plain Qt prompter moving one pixel on
# every 16 ms tick (bench_plain_prompter --every-frame), on the same 300-line script, each on its
# own private Xvfb, in alternating rounds; plus the app idle. Every scrolling round checks that
# the text really moves: two pictures of the text area half a second apart must differ.
# Usage: bench/prompter_cpu.sh [path/to/cuebrow] [seconds] [rounds]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=${1:-$root/build-bench/bin/cuebrow}
peer=$(dirname "$bin")/bench_plain_prompter
seconds=${2:-10}
rounds=${3:-3}
source "$root/scripts/xvfb-lib.sh"

work=$(mktemp -d)
trap 'kill "${app_pid:-}" 2>/dev/null || true; kill "${XVFB_PID:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
ticks=$(getconf CLK_TCK)

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

moves() { # $1: x, $2: y of the text area on the screen; true when two pictures differ
  import -window root -crop "400x180+$1+$2" "$work/a.png" 2>/dev/null
  sleep 0.5
  import -window root -crop "400x180+$1+$2" "$work/b.png" 2>/dev/null
  ! cmp -s "$work/a.png" "$work/b.png"
}

measure() { # $1: app-idle | app | peer; prints app and X server CPU in % of one core, and "moves"
  start_private_xvfb 1512x982x24
  export HOME="$work/home-$1"
  local dir="$HOME/Library/Application Support/Cuebrow"
  mkdir -p "$dir"
  # Blank lines between, so that each line is a paragraph for the peer's Markdown too.
  for i in $(seq 1 300); do printf 'Line %d of a long talk with **bold** and _italic_ words.\n\n' "$i"; done \
    >"$dir/clipboard-content.md"
  local scrolling=true x=541 y=50
  [[ $1 == app-idle ]] && scrolling=false
  echo "{\"hasCompletedOnboarding\": true, \"autoScrollEnabled\": $scrolling, \"scrollSpeed\": 2.5," \
       "\"scrollRate\": \"medium\"}" >"$dir/config.json"
  if [[ $1 == peer ]]; then
    "$peer" "$dir/clipboard-content.md" --every-frame >/dev/null 2>&1 &
    y=30
  else
    "$bin" >/dev/null 2>&1 &
  fi
  app_pid=$!
  sleep 2 # start-up and first render are not part of the steady state
  local a0 x0 a1 x1 moved=-
  a0=$(cpu_ticks "$app_pid"); x0=$(cpu_ticks "$XVFB_PID")
  sleep "$seconds"
  a1=$(cpu_ticks "$app_pid"); x1=$(cpu_ticks "$XVFB_PID")
  if [[ $1 != app-idle ]]; then moves "$x" "$y" && moved=yes || moved=NO; fi
  kill "$app_pid"; wait "$app_pid" || true; app_pid=
  kill "$XVFB_PID"; wait "$XVFB_PID" 2>/dev/null || true
  awk -v a=$((a1 - a0)) -v x=$((x1 - x0)) -v t="$ticks" -v s="$seconds" -v m="$moved" \
    'BEGIN { printf "%.2f %.2f %s\n", 100 * a / t / s, 100 * x / t / s, m }'
}

stats() { sort -n | awk '{ v[NR] = $1 } END { printf "%.2f/%.2f/%.2f", v[1], v[int((NR + 1) / 2)], v[NR] }'; }

declare -A app_cpu x_cpu moved
for _ in $(seq 1 "$rounds"); do
  for who in app-idle app peer; do
    read -r a x m < <(measure "$who")
    app_cpu[$who]+="$a "; x_cpu[$who]+="$x "; moved[$who]+="$m "
  done
done
printf '%-34s %22s %22s %s\n' "(min/median/max, % of one core)" "program" "Xvfb" "text moves"
for who in app-idle app peer; do
  label=$who
  [[ $who == app ]] && label="app, auto-scroll 6.4 pt/s"
  [[ $who == peer ]] && label="plain QTextEdit, every frame"
  printf '%-34s %22s %22s %s\n' "$label" "$(tr ' ' '\n' <<<"${app_cpu[$who]}" | grep . | stats)" \
    "$(tr ' ' '\n' <<<"${x_cpu[$who]}" | grep . | stats)" "${moved[$who]}"
done
