#!/usr/bin/env bash
# The real app under Xvfb shows the stored script, scrolls it on its own when auto-scroll is on,
# and moves it with Ctrl + wheel over the prompter.
set -euo pipefail
source "$CUEBROW_SOURCE_DIR/scripts/e2e-lib.sh"

start_private_xvfb 1512x982x24

support() { echo "$HOME/Library/Application Support/Cuebrow"; }

write_script() {
  mkdir -p "$(support)"
  {
    echo "# Opening"
    for i in $(seq 1 60); do
      echo "Line $i of the talk, with **bold** words and a \`code\` span to read aloud."
    done
  } >"$(support)/clipboard-content.md"
}

start_app() { # $1: autoScrollEnabled, $2: screenshot file
  cat >"$(support)/config.json" <<JSON
{"hasCompletedOnboarding": true, "autoScrollEnabled": $1, "scrollSpeed": 5, "scrollRate": "fast"}
JSON
  "$CUEBROW_BIN" --screenshot "$2" >"$work/log" 2>&1 &
  app_pid=$!
  for _ in $(seq 1 200); do [[ -s "$2" ]] && break; sleep 0.05; done
  [[ -s "$2" ]] || fail "no screenshot was written"
}

stop_app() {
  kill "$app_pid"
  wait "$app_pid" || true
  app_pid=
}

# The prompter's area on the 1512-point-wide screen: 450 wide, centred, 256 high at the top.
crop() { convert "$1" -crop 450x256+531+0 +repage "$2"; }
differing_pixels() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

# 1. Auto-scroll on: the script moves by itself.
export HOME="$work/home-auto"
write_script
start_app true "$work/first.png"
sleep 1.5
import -window root "$work/a.png"
sleep 1
import -window root "$work/b.png"
# Paused, the text keeps the picture its last move showed; hiding and showing the window repaints
# all of it, which must give that same picture (nothing left from an older frame).
xdotool mousemove 611 12 click 1
sleep 0.5
import -window root "$work/paused.png"
for w in $(xdotool search --onlyvisible --name '^Cuebrow$'); do
  xdotool getwindowgeometry "$w" | grep -q 'Geometry: 450x' && prompter=$w
done
xdotool windowunmap --sync "$prompter"
xdotool windowmap --sync "$prompter"
sleep 0.5
import -window root "$work/shown.png"
stop_app
crop "$work/paused.png" "$work/paused-crop.png"
crop "$work/shown.png" "$work/shown-crop.png"
still=$(differing_pixels "$work/paused-crop.png" "$work/shown-crop.png")
[[ "$still" -lt 50 ]] || fail "showing the paused prompter again changed its text ($still pixels differ)"
crop "$work/a.png" "$work/a-crop.png"
crop "$work/b.png" "$work/b-crop.png"
moved=$(differing_pixels "$work/a-crop.png" "$work/b-crop.png")
[[ "$moved" -gt 500 ]] || fail "auto-scroll did not move the text ($moved pixels differ)"
# The script is on screen: the prompter area is far from uniformly black.
colours=$(convert "$work/a-crop.png" -format '%k' info:)
[[ "$colours" -gt 20 ]] || fail "the prompter shows no text ($colours colours)"

# 2. Auto-scroll off: still until Ctrl + wheel over the prompter moves it.
export HOME="$work/home-wheel"
write_script
start_app false "$work/first2.png"
sleep 1
import -window root "$work/c.png"
sleep 0.5
import -window root "$work/d.png"
crop "$work/c.png" "$work/c-crop.png"
crop "$work/d.png" "$work/d-crop.png"
still=$(differing_pixels "$work/c-crop.png" "$work/d-crop.png")
[[ "$still" -lt 50 ]] || fail "the text moved without auto-scroll ($still pixels differ)"
xdotool mousemove 756 150
xdotool keydown ctrl click 5 click 5 click 5 keyup ctrl
sleep 0.5
import -window root "$work/e.png"
stop_app
crop "$work/e.png" "$work/e-crop.png"
wheeled=$(differing_pixels "$work/d-crop.png" "$work/e-crop.png")
[[ "$wheeled" -gt 500 ]] || fail "Ctrl + wheel did not move the text ($wheeled pixels differ)"

[[ -n "${CUEBROW_E2E_KEEP:-}" ]] && cp "$work"/*.png "$CUEBROW_E2E_KEEP"/
echo "prompter: ok"
