#!/usr/bin/env bash
# The main thread's longest stall while a new script arrives, and the time until it is on screen,
# for the app and its peer, the careful plain Qt prompter (bench_plain_prompter --careful), each on
# its own private Xvfb, on the same scripts, repeated. A probe pings the window (_NET_WM_PING)
# back to back from the moment the script is written until two seconds after it is shown.
#
# Usage: bench/stall.sh [path/to/cuebrow] [path/to/bench_stall_probe] [repeats] [cases...]
# Cases: lines300 lines10k lines100k brackets16k openlinks16k spans4k file50mb (default: all)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
app=${1:-$root/build-bench/bin/cuebrow}
probe=${2:-$root/build-bench/bin/bench_stall_probe}
peer=$(dirname "$probe")/bench_plain_prompter
repeats=${3:-3}
shift $(($# < 3 ? $# : 3))
cases=("$@")
[[ ${#cases[@]} -gt 0 ]] || cases=(lines300 lines10k lines100k brackets16k openlinks16k spans4k file50mb)
source "$root/scripts/xvfb-lib.sh"
source "$root/scripts/folders-lib.sh"

work=$(mktemp -d)
cleanup() {
  kill "${prog_pid:-}" 2>/dev/null || true
  kill "${XVFB_PID:-}" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Script lines are set apart by blank lines, so that each is a paragraph of its own for both
# programs (to Markdown, lines of one paragraph would join into a single huge block).
lines() { for i in $(seq 1 "$1"); do printf 'Line %d of the talk, with **bold** and _italic_ words.\n\n' "$i"; done; }

make_case() { # $1: case name, $2: output file
  case $1 in
    lines300) lines 300 ;;
    lines10k) lines 10000 ;;
    lines100k) lines 100000 ;;
    brackets16k) head -c 16384 /dev/zero | tr '\0' '[' ;;
    openlinks16k) for i in $(seq 1 16384); do echo "[word"; done ;;
    spans4k) for i in $(seq 1 4000); do printf '**b** *i* `c` ~~s~~ '; done; echo ;;
    file50mb)
      local line="Speak slowly, look at the lens, and let the words carry the talk. **Pause** here."
      # yes ends on the closed pipe; with pipefail that must not end the run.
      { yes "$line"$'\n' || true; } | head -c $((50 * 1024 * 1024)) ;;
  esac >"$2"
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else print v[int((NR + 1) / 2)] }'; }
minmax() { sort -n | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%s..%s", lo, hi }'; }

# Starts one program on a fresh Xvfb with a one-line script shown; sets prog_pid, window, region.
start_program() { # $1: app | peer
  start_private_xvfb 1512x982x24
  export HOME="$work/home-$1"
  mkdir -p "$(config_folder)" "$(data_folder)"
  content="$(data_folder)/cuebrow-content.md"
  echo "Waiting for the script." >"$content"
  if [[ $1 == app ]]; then
    echo '{"hasCompletedOnboarding": true, "autoScrollEnabled": false, "activeSourceType": "obsidian",' \
         '"enabledSourceTypes": ["obsidian", "clipboard"]}' >"$(config_folder)/config.json"
    "$app" >/dev/null 2>&1 &
    pattern='^Cuebrow$'; region="10 44 430 202"
  else
    "$peer" "$content" --careful >/dev/null 2>&1 &
    pattern='^Plain prompter$'; region="0 0 450 256"
  fi
  prog_pid=$!
  window=""
  for _ in $(seq 1 100); do
    window=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -1) && [[ -n $window ]] && break
    sleep 0.1
  done
  sleep 2
}

stop_program() {
  kill "$prog_pid" 2>/dev/null || true
  wait "$prog_pid" 2>/dev/null || true
  prog_pid=
  kill "$XVFB_PID" 2>/dev/null || true
  wait "$XVFB_PID" 2>/dev/null || true
}

printf '%-14s %-6s %22s %10s %22s\n' case who "longest stall ms (med)" ">16.7ms" "to screen ms (med)"
for name in "${cases[@]}"; do
  make_case "$name" "$work/$name.md"
  for who in app peer; do
    start_program "$who"
    stalls=(); shown=(); over=()
    for _ in $(seq 1 "$repeats"); do
      # shellcheck disable=SC2086
      if read -r worst _ count _ screen < <("$probe" "$window" "$content" "$work/$name.md" $region 180); then
        stalls+=("$worst"); over+=("$count"); shown+=("$screen")
      fi
      # Back to a short text before the next round, so that the next write is a change.
      echo "Waiting for the script, again $RANDOM." >"$content"
      sleep 3
    done
    printf '%-14s %-6s %14s (%6s) %10s %14s (%6s)\n' "$name" "$who" \
      "$(printf '%s\n' "${stalls[@]:-}" | minmax)" "$(printf '%s\n' "${stalls[@]:-}" | median)" \
      "$(printf '%s\n' "${over[@]:-}" | median)" \
      "$(printf '%s\n' "${shown[@]:-}" | minmax)" "$(printf '%s\n' "${shown[@]:-}" | median)"
    stop_program
  done
done
