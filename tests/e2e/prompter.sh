#!/usr/bin/env bash
# The real app under Xvfb shows the stored script, scrolls it on its own when auto-scroll is on,
# and moves it with Ctrl + wheel over the prompter.
set -euo pipefail
source "$CUEBROW_SOURCE_DIR/scripts/e2e-lib.sh"

start_private_xvfb 1512x982x24

write_script() {
  {
    echo "# Opening"
    for i in $(seq 1 60); do
      echo "Line $i of the talk, with **bold** words and a \`code\` span to read aloud."
    done
  } | put_support_file clipboard-content.md
}

start_with() { # $1: autoScrollEnabled, $2: screenshot file
  past_welcome ", \"autoScrollEnabled\": $1, \"scrollSpeed\": 5, \"scrollRate\": \"fast\""
  start_app --screenshot "$2"
  wait_for "no screenshot was written" test -s "$2"
}

# The script is on screen: the prompter's area is far from uniformly black. $1: the picture.
shows_text() { shot "$1" && (($(convert "$1" -format '%k' info:) > 20)); }
same_as() { shot "$work/now.png" && (($(differing_pixels "$1" "$work/now.png") < 50)); }
# Two pictures in a row are the same; the second is kept as $1.
still() { shot "$work/before.png" && shot "$1" && (($(differing_pixels "$work/before.png" "$1") < 50)); }

# 1. Auto-scroll on: the script moves by itself.
export HOME="$work/home-auto"
write_script
start_with true "$work/first.png"
wait_for "the prompter shows no text" shows_text "$work/a.png"
wait_for "auto-scroll did not move the text" moved_from "$work/a.png"
# Paused, the text keeps the picture its last move showed; hiding and showing the window repaints
# all of it, which must give that same picture (nothing left from an older frame).
xdotool mousemove 611 12 click 1
wait_for "the pause button did not switch auto-scroll off" setting_is autoScrollEnabled false
wait_for "the paused text kept moving" still "$work/paused.png"
prompter=$(wait_for "no prompter window" app_window prompter)
xdotool windowunmap --sync "$prompter"
xdotool windowmap --sync "$prompter"
wait_for "showing the paused prompter again changed its text" same_as "$work/paused.png"
stop_app TERM || true

# 2. Auto-scroll off: still until Ctrl + wheel over the prompter moves it. Wheeled back as far,
# it shows what it showed at the start: it did not move by itself in between.
# The pointer goes over the text before the prompter comes: left on the pause button, where the
# first part clicked, it would light the button up in some pictures and not in others.
export HOME="$work/home-wheel"
write_script
xdotool mousemove --sync 756 150
start_with false "$work/first2.png"
wait_for "the prompter shows no text" shows_text "$work/c.png"
xdotool keydown ctrl click 5 click 5 click 5 keyup ctrl
wait_for "Ctrl + wheel did not move the text" moved_from "$work/c.png"
cp "$work/now.png" "$work/d.png"
xdotool keydown ctrl click 4 click 4 click 4 keyup ctrl
wait_for "the text moved without auto-scroll" same_as "$work/c.png"
stop_app TERM || true

[[ -n "${CUEBROW_E2E_KEEP:-}" ]] && cp "$work"/*.png "$CUEBROW_E2E_KEEP"/
echo "prompter: ok"
