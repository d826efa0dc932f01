#!/usr/bin/env bash
# The real app opens its prompter on the display the screen manager chooses, laid out as RandR
# monitors on one Xvfb screen: the built-in panel over the primary monitor, a pinned display, a
# clamped offset, and a primary monitor that is not at the origin.
set -euo pipefail
source "$CUEBROW_SOURCE_DIR/scripts/e2e-lib.sh"

# The app's number for a display: FNV-1a over name, manufacturer, model and serial, each followed
# by a separator. Xvfb's monitors report a name only.
display_id() {
  local hash=2166136261 name=$1 i byte part
  for part in "$name" "" "" ""; do
    for ((i = 0; i < ${#part}; i++)); do
      printf -v byte '%d' "'${part:i:1}"
      hash=$(((hash ^ byte) * 16777619 & 0xFFFFFFFF))
    done
    hash=$(((hash ^ 0x1f) * 16777619 & 0xFFFFFFFF))
  done
  echo "$hash"
}

# $1: screen size; then monitors as NAME:GEOMETRY:OUTPUT, a leading "*" on the primary one's name.
start_display() {
  local size=$1
  shift
  [[ -n "${XVFB_PID:-}" ]] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null || true
  start_private_xvfb "${size}x24"
  local monitor
  for monitor in "$@"; do
    IFS=: read -r name geometry output <<<"$monitor"
    xrandr --setmonitor "$name" "$geometry" "$output" >/dev/null
  done
  if (($# > 0)); then
    [[ $(xrandr --listmonitors | head -1) == "Monitors: $#" ]] ||
      fail "Xvfb did not take the monitors: $(xrandr --listmonitors)"
  fi
  for monitor in "$@"; do
    [[ $monitor == \** ]] || continue
    name=${monitor%%:*}
    name=${name#\*}
    xrandr --listmonitors | grep -q "^ [0-9]: [+]\?\*$name " ||
      fail "$name is not the primary monitor: $(xrandr --listmonitors)"
  done
}

# $1: the JSON members to add to a finished onboarding; sets frame to the prompter's
# "x y width height".
prompter_frame() {
  export HOME="$work/home-$RANDOM"
  past_welcome ", \"autoScrollEnabled\": false $1"
  rm -f "$work/shot.png"
  start_app --screenshot "$work/shot.png"
  wait_for "the prompter never showed" test -s "$work/shot.png"
  local id
  id=$(wait_for "no prompter window is mapped" app_window prompter)
  frame=$(window_geometry "$id")
  stop_app TERM || true
}

expect_frame() { # $1: what, $2: expected "x y w h", $3: config members
  prompter_frame "$3"
  [[ "$frame" == "$2" ]] || fail "$1: the prompter opened at ($frame), expected ($2)"
  echo "ok: $1 ($frame)"
}

# A laptop panel right of a primary external monitor.
start_display 3432x1080 "*HDMI-1:1920/508x1080/286+0+0:screen" "eDP-1:1512/340x982/220+1920+0:none"
expect_frame "the built-in panel over the primary monitor" "2451 0 450 256" ""
expect_frame "the pinned display" "735 0 450 256" ", \"preferredDisplayID\": $(display_id HDMI-1)"
expect_frame "a pinned display that is gone" "2451 0 450 256" ", \"preferredDisplayID\": 12345"

# One display; the offset would push the window past its right edge.
start_display 1512x982
expect_frame "the offset clamped at launch" "912 0 600 256" ", \"width\": 600, \"xOffset\": 1000"

# Two external monitors, the primary one on the right.
start_display 3432x1080 "DP-2:1920/508x1080/286+0+0:none" "*DP-1:1512/400x982/260+1920+0:screen"
expect_frame "a primary monitor right of the origin" "2451 0 450 256" ""

echo "placement: ok"
