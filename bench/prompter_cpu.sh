#!/usr/bin/env bash
# CPU of auto-scroll at speed 2.5 (medium, 6.4 points per second) at the default 450 x 256 size,
# for the app (and the X server) against its peer, the plain Qt prompter moving one pixel on
# every 16 ms tick (bench_plain_prompter --every-frame), on the same 300-line script, each on its
# own private Xvfb, in alternating rounds; plus the app idle. Every scrolling round checks that
# the text really moves: two pictures of the text area half a second apart must differ.
#
# The idle CPU with a 50 MB script in place comes from the app on the Obsidian source and from
# the plain prompter polling the same file (readAll and compare once a second). Both first work
# the script in; the measurement starts once the program has used less than a fifth of a core in
# each of two seconds in a row (the peer's polling costs a few percent for ever), or after
# SETTLE_SECONDS (default 180) whatever it still does, and the row says which. A row only counts
# if the program read the whole file (its /proc read count), so a program that missed the script
# cannot look idle for nothing.
#
# The floor (bench_scroll_floor) is the app's scroll engine alone in a GUI program with a window,
# its steps added up and nothing drawn: what waking a thread 60 times a second and handing each
# step to the main thread costs on this machine, below which no drawing can go.
#
# Usage: bench/prompter_cpu.sh [path/to/cuebrow] [seconds] [rounds] [cases...]
# Cases: app-idle app floor peer app-idle-50mb peer-idle-50mb (default: all)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=${1:-$root/build-bench/bin/cuebrow}
peer=$(dirname "$bin")/bench_plain_prompter
floor=$(dirname "$bin")/bench_scroll_floor
seconds=${2:-10}
rounds=${3:-3}
shift $(($# < 3 ? $# : 3))
cases=("$@")
[[ ${#cases[@]} -gt 0 ]] || cases=(app-idle app floor peer app-idle-50mb peer-idle-50mb)
settle_max=${SETTLE_SECONDS:-180}
source "$root/scripts/xvfb-lib.sh"
source "$root/scripts/folders-lib.sh"

work=$(mktemp -d)
trap 'kill "${app_pid:-}" 2>/dev/null || true; kill "${XVFB_PID:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
ticks=$(getconf CLK_TCK)
big_bytes=$((50 * 1024 * 1024))

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
bytes_read() { awk '/^rchar:/ {print $2}' "/proc/$1/io"; }

moves() { # $1: x, $2: y of the text area on the screen; true when two pictures differ
  import -window root -crop "400x180+$1+$2" "$work/a.png" 2>/dev/null
  sleep 0.5
  import -window root -crop "400x180+$1+$2" "$work/b.png" 2>/dev/null
  ! cmp -s "$work/a.png" "$work/b.png"
}

# Waits until $1 used under 20 % of a core in each of two seconds in a row; prints "settled@Ns"
# or "BUSY@Ns".
settle() {
  local quiet=0 waited=0 before now
  before=$(cpu_ticks "$1")
  while ((waited < settle_max)); do
    sleep 1; waited=$((waited + 1))
    now=$(cpu_ticks "$1")
    if ((5 * (now - before) < ticks)); then quiet=$((quiet + 1)); else quiet=0; fi
    before=$now
    if ((quiet >= 2)); then echo "settled@${waited}s"; return; fi
  done
  echo "BUSY@${settle_max}s"
}

# The 50 MB script of bench/stall.sh: a line and a blank one, so each line is a paragraph.
big_script() {
  local line="Speak slowly, look at the lens, and let the words carry the talk. **Pause** here."
  # yes ends on the closed pipe; with pipefail that must not end the script.
  { yes "$line"$'\n' || true; } | head -c "$big_bytes"
}

# $1: a case; prints app and X server CPU in % of one core, and what was checked
measure() {
  start_private_xvfb 1512x982x24
  export HOME="$work/home-$1"
  local dir config
  dir=$(data_folder)
  config=$(config_folder)
  mkdir -p "$dir" "$config"
  # Blank lines between, so that each line is a paragraph for the peer's Markdown too.
  for i in $(seq 1 300); do printf 'Line %d of a long talk with **bold** and _italic_ words.\n\n' "$i"; done \
    >"$dir/clipboard-content.md"
  local scrolling=true x=541 y=50 big=false
  [[ $1 == *idle* || $1 == floor ]] && scrolling=false
  [[ $1 == *50mb ]] && big=true
  if $big; then
    cp "$work/big.md" "$dir/cuebrow-content.md"
    echo '{"hasCompletedOnboarding": true, "autoScrollEnabled": false, "activeSourceType": "obsidian",' \
         '"enabledSourceTypes": ["obsidian", "clipboard"]}' >"$config/config.json"
  else
    echo "{\"hasCompletedOnboarding\": true, \"autoScrollEnabled\": $scrolling, \"scrollSpeed\": 2.5," \
         "\"scrollRate\": \"medium\"}" >"$config/config.json"
  fi
  case $1 in
    peer) "$peer" "$dir/clipboard-content.md" --every-frame >/dev/null 2>&1 & y=30 ;;
    peer-idle-50mb) "$peer" "$dir/cuebrow-content.md" >/dev/null 2>&1 & ;;
    floor) "$floor" >/dev/null 2>&1 & ;;
    *) "$bin" >/dev/null 2>&1 & ;;
  esac
  app_pid=$!
  sleep 2 # start-up and first render are not part of the steady state
  local checked=-
  if $big; then checked=$(settle "$app_pid"); fi
  local a0 x0 a1 x1
  a0=$(cpu_ticks "$app_pid"); x0=$(cpu_ticks "$XVFB_PID")
  sleep "$seconds"
  a1=$(cpu_ticks "$app_pid"); x1=$(cpu_ticks "$XVFB_PID")
  if $scrolling; then moves "$x" "$y" && checked=moves || checked=STILL; fi
  if $big; then
    (($(bytes_read "$app_pid") >= big_bytes)) && checked+=",read" || checked+=",NOT-READ"
  fi
  kill "$app_pid"; wait "$app_pid" || true; app_pid=
  kill "$XVFB_PID"; wait "$XVFB_PID" 2>/dev/null || true
  awk -v a=$((a1 - a0)) -v x=$((x1 - x0)) -v t="$ticks" -v s="$seconds" -v m="$checked" \
    'BEGIN { printf "%.2f %.2f %s\n", 100 * a / t / s, 100 * x / t / s, m }'
}

stats() { sort -n | awk '{ v[NR] = $1 } END { printf "%.2f/%.2f/%.2f", v[1], v[int((NR + 1) / 2)], v[NR] }'; }

[[ " ${cases[*]} " == *50mb* ]] && big_script >"$work/big.md"
declare -A app_cpu x_cpu checks
for _ in $(seq 1 "$rounds"); do
  for who in "${cases[@]}"; do
    read -r a x m < <(measure "$who")
    app_cpu[$who]+="$a "; x_cpu[$who]+="$x "; checks[$who]+="$m "
  done
done
printf '%-34s %22s %22s %s\n' "(min/median/max, % of one core)" "program" "Xvfb" "checks"
for who in "${cases[@]}"; do
  case $who in
    app-idle) label="app idle, 300 lines" ;;
    app) label="app, auto-scroll 6.4 pt/s" ;;
    peer) label="plain QTextEdit, every frame" ;;
    floor) label="floor: engine alone, no drawing" ;;
    app-idle-50mb) label="app idle, 50 MB Obsidian script" ;;
    peer-idle-50mb) label="plain QTextEdit idle, 50 MB file" ;;
    *) label=$who ;;
  esac
  printf '%-34s %22s %22s %s\n' "$label" "$(tr ' ' '\n' <<<"${app_cpu[$who]}" | grep . | stats)" \
    "$(tr ' ' '\n' <<<"${x_cpu[$who]}" | grep . | stats)" "${checks[$who]}"
done
