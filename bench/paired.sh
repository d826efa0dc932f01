#!/usr/bin/env bash
# What the user waits for, the app against its peer at the same moment. Both programs run at
# once, each on its own private Xvfb: the app, and the careful plain Qt prompter
# (bench_plain_prompter --careful --keys: a frameless QTextEdit without scroll bar or style
# sheet, a fresh document per text, the app's typeface, the app's poll period and keys). In each
# round bench_paired_probe does one user act to both, the order of the two alternating from
# round to round, and times for each:
#
#   shown  from the act (the file written, the first key pressed, the program started) to the
#          frame that shows its result: the first frame of the picture of the text area that
#          then stays unchanged for 1.5 s. A frame of old line breaks stretched to a new width,
#          or a window still black, is not the result.
#   stall  the longest wait of the program's main thread from the act until then: one
#          _NET_WM_PING at a time, 5 ms after the last answer (it does not load the thread it
#          measures), and how many waits passed one frame (16.7 ms).
#
# Acts: a new script written into the file the program reads (the app polls its note file once
# a second, and so does the peer: both include the poll); Ctrl+V with the script on the
# clipboard (xclip; both show it and store it: the peer on its main thread, as a plain program
# does); the width slider one page (10 px) wider or narrower in turns (Page Up / Page Down to the
# app's settings window, the peer widens its window); five pages in quick steps, 30 ms apart;
# the font slider one point up or down in turns (Right / Left); the program started with a
# script in place. Each round's script differs from the last (its first line names the round),
# so that every act changes the text in view.
#
# Prints each round, then per case and program the min/median/max of both figures, and the ratio
# of the medians (app / peer) of the time to the result.
#
# Usage: bench/paired.sh [bin folder] [rounds] [cases...]
# Cases: write300 write10k write100k paste300 paste10k paste100k width10k width100k
#        widthsteps100k font100k start300 (default: all)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=${1:-$root/build-bench/bin}
rounds=${2:-5}
shift $(($# < 2 ? $# : 2))
cases=("$@")
[[ ${#cases[@]} -gt 0 ]] || cases=(write300 write10k write100k paste300 paste10k paste100k
  width10k width100k widthsteps100k font100k start300)
source "$root/scripts/xvfb-lib.sh"
source "$root/scripts/folders-lib.sh"

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]:-}"; do [[ -n $pid ]] && kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Each line a paragraph of its own for both programs (blank lines between), long enough to wrap
# in two or three lines, of words that differ from line to line, so that among the lines in view
# some break elsewhere at a width 10 px wider or narrower.
lines() {
  awk -v n="$1" 'BEGIN {
    split("a slow look at the lens and then back to the words of this talk we give today", w, " ")
    for (i = 1; i <= n; ++i) {
      line = "Line " i " of the talk, with **bold** and _italic_"
      for (j = 0; j < 12 + i % 5; ++j) line = line " " w[1 + (i * 7 + j * 3) % 17]
      print line ".\n"
    }
  }'
}
script() { # $1: lines, $2: round; the round's name first, so that the text in view changes
  printf '# Round %s\n\n' "$2"
  lines "$1"
}

app_region=10,44,420,200
peer_region=0,0,420,200

# Starts one Xvfb; prints its display and pid.
new_display() {
  start_private_xvfb 1512x982x24 >/dev/null
  echo "$DISPLAY $XVFB_PID"
}

find_window() { # $1: display, $2: title pattern
  local w=""
  for _ in $(seq 1 300); do
    w=$(DISPLAY=$1 xdotool search --onlyvisible --name "$2" 2>/dev/null | head -1) && [[ -n $w ]] && break
    sleep 0.1
  done
  echo "$w"
}

# Sets up both programs for a case; sets app_display, peer_display, app_window, peer_window.
start_both() { # $1: case, $2: lines
  read -r app_display app_xvfb < <(new_display); pids+=("$app_xvfb")
  read -r peer_display peer_xvfb < <(new_display); pids+=("$peer_xvfb")
  app_home="$work/home-app"; peer_file="$work/peer.md"
  rm -rf "$app_home"; mkdir -p "$app_home"
  local data config
  data=$(HOME=$app_home data_folder); config=$(HOME=$app_home config_folder)
  mkdir -p "$data" "$config"
  app_file="$data/cuebrow-content.md"
  script "$2" 0 >"$app_file"; cp "$app_file" "$peer_file"
  # The note source where a file is written; the clipboard's otherwise, whose settings have
  # no note picker between the Tabs.
  local source=clipboard enabled='"clipboard"'
  [[ $1 == write* ]] && source=obsidian enabled='"obsidian", "clipboard"'
  cp "$app_file" "$data/clipboard-content.md"
  echo "{\"hasCompletedOnboarding\": true, \"autoScrollEnabled\": false, \"activeSourceType\": \"$source\"," \
       "\"enabledSourceTypes\": [$enabled], \"width\": 450, \"height\": 256, \"fontSize\": 16}" \
    >"$config/config.json"
  HOME=$app_home DISPLAY=$app_display "$bin/cuebrow" >/dev/null 2>&1 & pids+=($!)
  DISPLAY=$peer_display "$bin/bench_plain_prompter" "$peer_file" --careful --keys >/dev/null 2>&1 & pids+=($!)
  app_window=$(find_window "$app_display" '^Cuebrow$')
  peer_window=$(find_window "$peer_display" '^Plain prompter$')
  [[ -n $app_window && -n $peer_window ]] || { echo "a window did not show" >&2; exit 1; }
  sleep 2
  local focus=$peer_window
  DISPLAY=$peer_display xdotool windowfocus --sync "$peer_window"
  case $1 in
    width*|font*)
      # The settings window, by the prompter's gear, out of the prompter's way; Tab to the
      # slider (three for the width, five for the font).
      read -r px py _ _ < <(DISPLAY=$app_display xdotool getwindowgeometry --shell "$app_window" |
        awk -F= '/^X=/ {x=$2} /^Y=/ {y=$2} END {print x, y, 0, 0}')
      DISPLAY=$app_display xdotool mousemove $((px + 58)) $((py + 12)) click 1
      local settings
      settings=$(find_window "$app_display" '^Settings$')
      [[ -n $settings ]] || { echo "the settings window did not show" >&2; exit 1; }
      DISPLAY=$app_display xdotool windowmove "$settings" 0 400
      DISPLAY=$app_display xdotool windowfocus --sync "$settings"
      local tabs="Tab Tab Tab"
      [[ $1 == font* ]] && tabs="Tab Tab Tab Tab Tab"
      # shellcheck disable=SC2086
      DISPLAY=$app_display xdotool key --delay 50 $tabs
      ;;
    *)
      DISPLAY=$app_display xdotool windowfocus --sync "$app_window"
      ;;
  esac
  : "$focus"
}

stop_both() {
  for pid in "${pids[@]:-}"; do [[ -n $pid ]] && kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]:-}"; do [[ -n $pid ]] && wait "$pid" 2>/dev/null || true; done
  pids=()
}

stats() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else printf "%.1f/%.1f/%.1f", v[1], v[int((NR + 1) / 2)], v[NR] }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else print v[int((NR + 1) / 2)] }'; }

printf '%-15s %5s %-5s %10s %12s %10s %8s\n' case round who "shown ms" "1st change" "stall ms" ">16.7ms"
declare -A shown stall
summary=()
for name in "${cases[@]}"; do
  count=${name//[!0-9k]/}; count=${count/k/000}
  if [[ $name == start* ]]; then
    read -r app_display app_xvfb < <(new_display); pids+=("$app_xvfb")
    read -r peer_display peer_xvfb < <(new_display); pids+=("$peer_xvfb")
  else
    start_both "$name" "$count"
  fi
  shown[$name-app]=""; shown[$name-peer]=""; stall[$name-app]=""; stall[$name-peer]=""
  for round in $(seq 1 "$rounds"); do
    script "$count" "$round" >"$work/next.md"
    app_side="$app_display:${app_window:-}:$app_region"
    peer_side="$peer_display:${peer_window:-}:$peer_region"
    case $name in
      write*) act="write:$app_file,$peer_file,$work/next.md" ;;
      paste*)
        DISPLAY=$app_display xclip -selection clipboard -quiet -i "$work/next.md" >/dev/null 2>&1 & pids+=($!)
        DISPLAY=$peer_display xclip -selection clipboard -quiet -i "$work/next.md" >/dev/null 2>&1 & pids+=($!)
        sleep 0.5
        act="keys:ctrl+v" ;;
      widthsteps*) ((round % 2)) && act="keys:Prior*5@30" || act="keys:Next*5@30" ;;
      width*) ((round % 2)) && act="keys:Prior" || act="keys:Next" ;;
      font*) ((round % 2)) && act="keys:Right" || act="keys:Left" ;;
      start*)
        rm -rf "$work/home-start"; mkdir -p "$work/home-start"
        data=$(HOME=$work/home-start data_folder); config=$(HOME=$work/home-start config_folder)
        mkdir -p "$data" "$config"
        cp "$work/next.md" "$data/clipboard-content.md"; cp "$work/next.md" "$work/peer.md"
        echo '{"hasCompletedOnboarding": true, "autoScrollEnabled": false, "width": 450, "height": 256}' \
          >"$config/config.json"
        act="start:env HOME=$work/home-start $bin/cuebrow|$bin/bench_plain_prompter $work/peer.md --careful --keys"
        app_side="$app_display:name=Cuebrow:$app_region"
        peer_side="$peer_display:name=Plain prompter:$peer_region" ;;
    esac
    # Alternating which of the two is acted on first.
    if ((round % 2)); then order=(app peer); sides=("$app_side" "$peer_side")
    else order=(peer app); sides=("$peer_side" "$app_side")
      case $act in
        write:*) act="write:$peer_file,$app_file,$work/next.md" ;;
        start:*) act="start:$bin/bench_plain_prompter $work/peer.md --careful --keys|env HOME=$work/home-start $bin/cuebrow" ;;
      esac
    fi
    "$bin/bench_paired_probe" "$act" 1500 180 "${sides[@]}" >"$work/result" 2>>"$work/probe.log" || true
    mapfile -t results <"$work/result"
    [[ -s $work/probe.log ]] && { sed "s/^/probe: /" "$work/probe.log" >&2; : >"$work/probe.log"; }
    for i in 0 1; do
      read -r s c w o _ <<<"${results[$i]:--1 -1 -1 0 0}"
      who=${order[$i]}
      printf '%-15s %5s %-5s %10s %12s %10s %8s\n' "$name" "$round" "$who" "$s" "$c" "$w" "$o"
      shown[$name-$who]+="$s "; stall[$name-$who]+="$w "
    done
    [[ $name == paste* ]] && { for pid in "${pids[@]: -2}"; do kill "$pid" 2>/dev/null || true; done; }
  done
  stop_both
  a=$(tr ' ' '\n' <<<"${shown[$name-app]}" | grep . | median)
  p=$(tr ' ' '\n' <<<"${shown[$name-peer]}" | grep . | median)
  summary+=("$(printf '%-15s %22s %22s %22s %22s %8s' "$name" \
    "$(tr ' ' '\n' <<<"${shown[$name-app]}" | grep . | stats)" \
    "$(tr ' ' '\n' <<<"${shown[$name-peer]}" | grep . | stats)" \
    "$(tr ' ' '\n' <<<"${stall[$name-app]}" | grep . | stats)" \
    "$(tr ' ' '\n' <<<"${stall[$name-peer]}" | grep . | stats)" \
    "$(awk -v a="$a" -v p="$p" 'BEGIN { if (p > 0) printf "%.2f", a / p; else print "-" }')")")
done
echo
printf '%-15s %22s %22s %22s %22s %8s\n' "(ms, min/med/max)" "app shown" "peer shown" "app stall" "peer stall" "ratio"
printf '%s\n' "${summary[@]}"
