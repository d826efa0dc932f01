#!/usr/bin/env bash
# Memory of the app against its peer, the plain Qt prompter (bench_plain_prompter), on the same
# scripts, each on its own private Xvfb, side by side in the same seconds: RSS and PSS (from
# /proc/PID/smaps_rollup, in MB) once both have finished working a script in.
#
#   start-300, start-10k, start-100k  after start with a script of that many lines
#   scrolling                         10k lines, after SCROLL_SECONDS (default 20) of auto-scroll
#   widths                            10k lines, after the first and after 30 width steps (each
#                                     lays the text out again)
#   scripts                           after the first and after 30 successive new scripts of 10k
#                                     lines (the app on its Obsidian source, the peer polling the
#                                     same file)
#
# A program counts as done once it used under a tenth of a core in each of two half seconds in a
# row (or after SETTLE_SECONDS, default 60, and the row says BUSY); the peer lays a long text out
# a slice at a time while idle, so the 100k case waits up to five times as long. The app's PSS shares the
# images it shows through X shared memory with the X server; its RSS counts them whole.
#
# Then the app against the peer by mapping (bench/memory_owners.cpp has the app's own memory by
# owner): the heap arenas, the X shared images, large anonymous blocks (images and strips above
# the allocator's mmap threshold), code and data of the libraries, fonts; and the mappings that
# differ by 0.1 MB or more, most first (MAPPINGS of them, default 16).
#
# Usage: bench/memory.sh [path/to/cuebrow] [cases...]   (default: all cases)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=${1:-$root/build-bench/bin/cuebrow}
peer=$(dirname "$bin")/bench_plain_prompter
(($# > 0)) && shift
cases=("$@")
[[ ${#cases[@]} -gt 0 ]] || cases=(start-300 start-10k start-100k scrolling widths scripts)
settle_max=${SETTLE_SECONDS:-60}
scroll_seconds=${SCROLL_SECONDS:-20}
source "$root/scripts/xvfb-lib.sh"
source "$root/scripts/folders-lib.sh"

work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
ticks=$(getconf CLK_TCK)

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# RSS and PSS of $1 in MB.
memory() { awk '/^Rss:/ {r = $2} /^Pss:/ {p = $2} END {printf "%.1f %.1f", r / 1024, p / 1024}' \
  "/proc/$1/smaps_rollup"; }

bytes_read() { awk '/^rchar:/ {print $2}' "/proc/$1/io"; }
# Waits (up to SETTLE_SECONDS) until $1 has read $2 bytes in all.
wait_read() {
  local i
  for ((i = 0; i < 10 * settle_max; i++)); do
    (($(bytes_read "$1") >= $2)) && return
    sleep 0.1
  done
}

# $1: lines, $2: a word that makes this script differ from the last one
script() {
  local i
  for ((i = 1; i <= $1; i++)); do
    printf 'Line %d of %s talk with **bold** and _italic_ words.\n\n' "$i" "$2"
  done
}

# Waits until $1 used under 10 % of a core in each of two half seconds in a row; prints "ok" or
# "BUSY".
settle() {
  local quiet=0 waited=0 before now
  before=$(cpu_ticks "$1")
  while ((waited < 2 * settle_max)); do
    sleep 0.5; waited=$((waited + 1))
    now=$(cpu_ticks "$1")
    if ((20 * (now - before) < ticks)); then quiet=$((quiet + 1)); else quiet=0; fi
    before=$now
    if ((quiet >= 2)); then echo ok; return; fi
  done
  echo BUSY
}

# Starts $1 (app or peer) on a private Xvfb, reading $2 (the script file); sets started_pid and
# started_display.
start() {
  start_private_xvfb 1512x982x24
  pids+=("$XVFB_PID")
  started_display=$DISPLAY
  if [[ $1 == app ]]; then
    "$bin" >/dev/null 2>&1 &
  else
    "$peer" "$2" >/dev/null 2>&1 &
  fi
  started_pid=$!
  pids+=("$started_pid")
}

# $1: display, $2: pid, $3: window name; prints the window id of the 450-wide prompter window.
window_of() {
  local id
  for _ in $(seq 1 100); do
    for id in $(DISPLAY=$1 xdotool search --onlyvisible --pid "$2" --name "$3" 2>/dev/null); do
      if DISPLAY=$1 xdotool getwindowgeometry "$id" 2>/dev/null | grep -q 'Geometry: 450x'; then
        echo "$id"; return
      fi
    done
    sleep 0.1
  done
  echo "no window $3 for $2" >&2
  return 1
}

row() { # $1: label, then app pid, peer pid, checks
  local app peer
  app=$(memory "$2"); peer=$(memory "$3")
  read -r ar ap <<<"$app"; read -r pr pp <<<"$peer"
  awk -v l="$1" -v ar="$ar" -v ap="$ap" -v pr="$pr" -v pp="$pp" -v c="$4" 'BEGIN {
    printf "%-34s %8.1f %8.1f %8.1f %8.1f %6.2f %6.2f  %s\n", l, ar, ap, pr, pp, ar / pr, ap / pp, c }'
}

# RSS and PSS in kB by mapping of $1: "name<TAB>rss<TAB>pss", one line per file (by its name
# alone), [heap], [anon] (the other arenas, large blocks, stacks), [X shared images].
by_mapping() {
  awk '
    /^[0-9a-f]+-[0-9a-f]+ / { name = (NF >= 6) ? $6 : "[anon]"; for (i = 7; i <= NF; i++) name = name " " $i
      sub(/.*\//, "", name); if (name ~ /^SYSV/) name = "[X shared images]"; next }
    /^Rss:/ { r[name] += $2 } /^Pss:/ { p[name] += $2 }
    END { for (k in r) printf "%s\t%d\t%d\n", k, r[k], p[k] }' "/proc/$1/smaps" | sort
}

# The app's memory against the peer's by mapping, in MB of RSS: by kind, then the mappings that
# differ most. Libraries only one of them maps show as such; fonts are the faces it opened.
breakdown() {
  by_mapping "$1" >"$work/app.tsv"
  by_mapping "$2" >"$work/peer.tsv"
  join -t $'\t' -a1 -a2 -e0 -o 0,1.2,2.2 "$work/app.tsv" "$work/peer.tsv" >"$work/both.tsv"
  printf '  %-38s %8s %8s %8s\n' "by mapping (MB of RSS)" app peer difference
  awk -F'\t' '{
      n = $1
      if (n == "[heap]") k = "heap (main arena)"
      else if (n == "[anon]") k = "anonymous (arenas, large blocks)"
      else if (n == "[X shared images]") k = n
      else if (n ~ /\.(ttf|otf|ttc|pcf)$/ || n ~ /cache-[0-9]+$/) k = "fonts"
      else if (n ~ /\.so/ || n == "cuebrow" || n == "bench_plain_prompter") k = "libraries and program"
      else k = "other"
      a[k] += $2; p[k] += $3 }
    END { for (k in a) printf "  %-38s %8.1f %8.1f %+8.1f\n", k, a[k] / 1024, p[k] / 1024, (a[k] - p[k]) / 1024 }' \
    "$work/both.tsv" | sort
  awk -F'\t' '{ d = $2 - $3; if (d >= 100 || d <= -100) printf "    %-36s %8.2f %8.2f %+8.2f\n", $1, $2 / 1024, $3 / 1024, d / 1024 }' \
    "$work/both.tsv" | sort -k4 -g -r | head -"${MAPPINGS:-16}"
  # The allocator's arenas beside the main one each begin on a 64 MB boundary, writable and
  # anonymous (the rest of their 64 MB reserved unreadable).
  local range perms name arenas=0
  while read -r range perms _ _ _ name; do
    [[ $perms == rw-p && -z $name ]] || continue
    if (($((16#${range%-*})) % (64 * 1024 * 1024) == 0)); then arenas=$((arenas + 1)); fi
  done <"/proc/$1/maps"
  printf '  %-38s %8d\n' "the app's arenas beside the main one" "$arenas"
}

# $1: case
measure() {
  local lines=10000 scrolling=false obsidian=false
  case $1 in
    start-300) lines=300 ;;
    start-100k) lines=100000 ;;
    scrolling) scrolling=true ;;
    scripts) obsidian=true ;;
  esac
  export HOME="$work/home-$1"
  local dir config file
  dir=$(data_folder)
  config=$(config_folder)
  mkdir -p "$dir" "$config"
  if $obsidian; then
    file="$dir/cuebrow-content.md"
    echo '{"hasCompletedOnboarding": true, "autoScrollEnabled": false, "activeSourceType": "obsidian",' \
      '"enabledSourceTypes": ["obsidian", "clipboard"]}' >"$config/config.json"
  else
    file="$dir/clipboard-content.md"
    echo "{\"hasCompletedOnboarding\": true, \"autoScrollEnabled\": $scrolling, \"scrollSpeed\": 2.5," \
      "\"scrollRate\": \"medium\"}" >"$config/config.json"
  fi
  script "$lines" first >"$file"
  start app; local app=$started_pid app_display=$started_display
  start peer "$file"; local peer=$started_pid peer_display=$started_display
  local checks
  [[ $1 == start-100k ]] && settle_max=$((5 * ${SETTLE_SECONDS:-60}))
  checks="$(settle "$app")/$(settle "$peer")"
  settle_max=${SETTLE_SECONDS:-60}
  case $1 in
    start-*) row "after start, ${1#start-} lines" "$app" "$peer" "$checks" ;;
    scrolling)
      sleep "$scroll_seconds"
      row "scrolling ${scroll_seconds}s, 10k lines" "$app" "$peer" "$checks" ;;
    widths)
      local app_window peer_window step width
      app_window=$(window_of "$app_display" "$app" '^Cuebrow$')
      peer_window=$(window_of "$peer_display" "$peer" '^Plain prompter$')
      for step in $(seq 1 30); do
        # Narrower and wider in turn, never the same width twice in a row.
        width=$((450 - 6 * (step % 2 == 1 ? step : 31 - step)))
        DISPLAY=$app_display xdotool windowsize "$app_window" "$width" 256
        DISPLAY=$peer_display xdotool windowsize "$peer_window" "$width" 256
        checks="$(settle "$app")/$(settle "$peer")"
        ((step == 1)) && row "1 width step, 10k lines" "$app" "$peer" "$checks"
      done
      row "30 width steps, 10k lines" "$app" "$peer" "$checks" ;;
    scripts)
      row "first script, 10k lines" "$app" "$peer" "$checks"
      local n
      for n in $(seq 1 30); do
        script 10000 "talk $n of the" >"$work/next.md"
        local app_read peer_read size
        app_read=$(bytes_read "$app"); peer_read=$(bytes_read "$peer")
        size=$(stat -c %s "$work/next.md")
        mv "$work/next.md" "$file"
        # Both poll the file once a second: each has the new script once it read that much more.
        wait_read "$app" $((app_read + size)); wait_read "$peer" $((peer_read + size))
        checks="$(settle "$app")/$(settle "$peer")"
      done
      row "30 new scripts, 10k lines" "$app" "$peer" "$checks" ;;
  esac
  breakdown "$app" "$peer"
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  pids=()
}

printf '%-34s %8s %8s %8s %8s %6s %6s  %s\n' "(MB)" "app RSS" "app PSS" "peer RSS" "peer PSS" \
  "RSS x" "PSS x" "settled app/peer"
for c in "${cases[@]}"; do
  measure "$c"
done
