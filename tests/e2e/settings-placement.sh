#!/usr/bin/env bash
# Under openbox, on a 1440 x 900 and a 1920 x 1080 monitor: the settings window beside a tall
# prompter stays where it is under a mouse drag of Width, Height and Position, and each step's
# value follows the pointer; a prompter too wide to leave room beside or below has the settings
# over it, stacked above it even once the prompter is clicked; and at a scale of 2 on a
# 1512 x 982 panel the window is cut to the screen and scrolls.
set -euo pipefail
source "$CUEBROW_SOURCE_DIR/scripts/e2e-lib.sh"

keep() { [[ -z "${CUEBROW_E2E_KEEP:-}" ]] || import -window root "$CUEBROW_E2E_KEEP/$1.png"; }

start_display() { # $1: screen size; then monitors as for xrandr --setmonitor, NAME:GEOMETRY:OUTPUT
  local size=$1 monitor name geometry output
  shift
  [[ -n "${XVFB_PID:-}" ]] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null || true
  start_private_xvfb "${size}x24"
  for monitor in "$@"; do
    IFS=: read -r name geometry output <<<"$monitor"
    xrandr --setmonitor "$name" "$geometry" "$output" >/dev/null
  done
  start_window_manager
}

# $1: config members. Starts the app past its first run and opens the settings with the
# prompter's gear button; sets prompter, settings and their geometries (p*, s*).
open_settings() {
  export HOME="$work/home-$RANDOM"
  echo "# Talk" | put_support_file clipboard-content.md
  past_welcome ", \"autoScrollEnabled\": false $1"
  config=$(support_file config.json)
  rm -f "$work/first.png"
  start_app --screenshot "$work/first.png"
  wait_for "the prompter did not show" test -s "$work/first.png"
  prompter=$(wait_for "no prompter window" app_window prompter)
  read -r px py pw ph < <(window_geometry "$prompter")
  # The gear button sits on the prompter's top row: 48 + 10 from its left edge, 12 down.
  xdotool mousemove $((px + 58 * ${scale:-1})) $((py + 12 * ${scale:-1})) click 1
  settings=$(wait_for "the gear button opened no Settings window" app_window settings)
  # Dark once painted: the column's background just inside the window.
  wait_for "the settings window is not painted" pixel_is_settings_background
}
# Waits until the settings window is where $2 (a condition on sx sy sw sh) says; $1: what.
settled() {
  local what=$1 condition=$2
  where() { read -r sx sy sw sh < <(window_geometry "$settings") && eval "$condition"; }
  wait_for "$what: the settings window is at $(window_geometry "$settings")" where
  read -r sx sy sw sh < <(window_geometry "$settings")
}
pixel_is_settings_background() {
  read -r sx sy sw sh < <(window_geometry "$settings")
  pixel_is $((sx + 4)) $((sy + 4)) 42,42,44
}

overlaps() { # two "x y w h": whether they share a pixel
  local -a a=($1) b=($2)
  ((a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3]))
}

# The handles of the four sliders, top to bottom (Width, Height, Font Size, Position), as
# "x y" on the screen: each groove's filled part starts 22 px inside the window's left edge
# (blue), and the handle is the grey square where the fill ends.
slider_handles() {
  import -window root -crop "${sw}x${sh}+${sx}+${sy}" +repage "$work/settings.png"
  pixels() { # $1: crop geometry; prints "x y r g b" for each pixel
    convert "$work/settings.png" -crop "$1" -depth 8 txt:- |
      sed -nE 's/^([0-9]+),([0-9]+): *\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3 \4 \5/p'
  }
  pixels "1x${sh}+25+0" | awk '{ blue = ($3 < 120 && $5 > 200)
      if (blue && !inside) { first = $2; inside = 1 }
      if (!blue && inside) { print int((first + $2 - 1) / 2); inside = 0 } }' >"$work/grooves"
  [[ $(wc -l <"$work/grooves") -eq 4 ]] || fail "found $(wc -l <"$work/grooves") slider grooves, not 4"
  local y
  while read -r y; do
    pixels "${sw}x1+0+$y" | awk -v sx="$sx" -v sy="$sy" -v y="$y" '
      $1 > 22 && !found && $3 < 120 && $5 < 200 { found = 1; print sx + $1 + 6, sy + y }'
  done <"$work/grooves"
}

# Drags the handle at $1 ("x y") right in $3 steps of $2 px, checking after each step that
# config.json's $4 has grown by at most $5 (the pointer's share of the range, twice over) and
# that the settings window has not moved.
drag_right() {
  local -a at=($1)
  local step=$2 steps=$3 key=$4 most=$5 i value previous
  previous=$(json_value "$config" "$key")
  xdotool mousemove "${at[0]}" "${at[1]}" mousedown 1
  for ((i = 1; i <= steps; i++)); do
    xdotool mousemove $((at[0] + i * step)) "${at[1]}"
    changed() { [[ $(json_value "$config" "$key") != "$previous" ]]; }
    wait_for "step $i of the $key drag saved nothing" changed
    value=$(json_value "$config" "$key")
    awk -v a="$previous" -v b="$value" -v most="$most" 'BEGIN { exit !(b > a && b - a <= most) }' ||
      fail "step $i of the $key drag: $previous to $value, not a step of at most $most with the pointer"
    [[ "$(window_geometry "$settings")" == "$sx $sy $sw $sh" ]] ||
      fail "step $i of the $key drag moved the settings window to $(window_geometry "$settings") from $sx $sy $sw $sh"
    echo "  $key: $value, the window still at $sx $sy"
    previous=$value
  done
  xdotool mouseup 1
}

# --- 1. Beside a 600-high prompter on the 1440 x 900 monitor: drags.
start_display 3360x1080 "*LEFT:1440/380x900/240+0+0:screen" "RIGHT:1920/508x1080/286+1440+0:none"
open_settings ', "width": 450, "height": 600'
settled "beside the prompter ($px $py $pw $ph), all on its monitor" \
  '((sx >= px + pw && sx + sw <= 1440 && sy + sh <= 900))'
keep settings-beside
mapfile -t handles < <(slider_handles)
# 248 px of groove: Height's 700 points give 2.8 a pixel, Position's 2 x 495 give 4, Width's 420
# give 1.7.
drag_right "${handles[1]}" 8 8 height 45
# Still clear of the taller prompter, the window stays once let go; Position moves the prompter
# towards it.
mapfile -t handles < <(slider_handles)
drag_right "${handles[3]}" 10 6 xOffset 80
read -r px py pw ph < <(window_geometry "$prompter")
clear_of_prompter() { ! overlaps "$(window_geometry "$settings")" "$(window_geometry "$prompter")"; }
wait_for "let go, the settings window is still under the prompter" clear_of_prompter
read -r sx sy sw sh < <(window_geometry "$settings")
echo "  let go: the prompter at $px $py $pw $ph, the settings at $sx $sy $sw $sh"
mapfile -t handles < <(slider_handles)
drag_right "${handles[0]}" 8 6 width 28
wait_for "let go after Width, the settings window is under the prompter" clear_of_prompter
stop_app TERM || true

# --- 2. A prompter 800 x 800 on the 1440 x 900 monitor leaves no room: over it, above it.
open_settings ', "width": 800, "height": 800'
settled "over the prompter ($px $py $pw $ph), all on its monitor" \
  '((sx >= 0 && sy >= 0 && sx + sw <= 1440 && sy + sh <= 900)) && overlaps "$sx $sy $sw $sh" "$px $py $pw $ph"'
transient=$(xprop -id "$settings" WM_TRANSIENT_FOR | grep -o '0x[0-9a-f]*$')
[[ $((transient)) -eq $((prompter)) ]] || fail "the settings window is transient for $transient, not the prompter"
above_prompter() {
  local stacking
  stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*' | while read -r id; do echo $((id)); done)
  [[ $(grep -n "^$((prompter))\$" <<<"$stacking" | cut -d: -f1) -lt \
     $(grep -n "^$((settings))\$" <<<"$stacking" | cut -d: -f1) ]]
}
# Where the two meet, the settings are what is seen: their dark grey, not the prompter's black.
seen_over_prompter() { pixel_is $((sx + 4)) $((py + ph - 10)) 42,42,44; }
wait_for "the settings window is not stacked above the prompter" above_prompter
wait_for "the prompter covers the settings window" seen_over_prompter
keep settings-over-wide-prompter
# A click on the prompter (openbox raises what is clicked) leaves the settings above it.
xdotool mousemove $((px + 20)) $((py + ph - 20)) click 1
raised_prompter() { xprop -root _NET_ACTIVE_WINDOW | grep -qi "$(printf '0x%x' "$prompter")"; }
wait_for "the click did not reach the prompter" raised_prompter
above_prompter || fail "clicked, the prompter went over the settings window"
seen_over_prompter || fail "clicked, the prompter covers the settings window"
stop_app TERM || true

# --- 3. A 1512 x 982 panel at a scale of 2: 491 points, too few for the column: cut to the
# screen below the prompter, and scrolling.
start_display 1512x982
scale=2
export QT_SCALE_FACTOR=2
open_settings ''
unset QT_SCALE_FACTOR
settled "at a scale of 2, all on the screen below the prompter ($px $py $pw $ph)" \
  '((sy >= py + ph && sy + sh <= 982 && sx >= 0 && sx + sw <= 1512))'
keep settings-scale2-scrolling
# The wheel over the column's margin (not a slider, which would take it) scrolls it: the top
# rows leave the window.
top_rows() { import -window root -crop "${sw}x80+${sx}+${sy}" +repage png:- | md5sum; }
top_before=$(top_rows)
xdotool mousemove $((sx + 8)) $((sy + sh / 2)) click 5 click 5 click 5
scrolled() { [[ $(top_rows) != "$top_before" ]]; }
wait_for "the wheel did not scroll the settings" scrolled
keep settings-scale2-scrolled
stop_app TERM || true
echo "settings-placement: ok"
