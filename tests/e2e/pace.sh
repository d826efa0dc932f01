#!/usr/bin/env bash
# The pace in words per minute from another application under Xvfb: Ctrl+Shift+Super+Up / Down
# and Ctrl + horizontal wheel change it, config.json follows and the prompter shows it; with the
# keys and the wheel switched off in config.json they reach the other application instead.
set -euo pipefail
source "$CUEBROW_SOURCE_DIR/scripts/e2e-lib.sh"

start_private_xvfb 1512x982x24
past_welcome
for i in $(seq 1 80); do echo "Line $i of the talk, long enough to need scrolling."; echo; done |
  put_support_file clipboard-content.md
config=$(support_file config.json)

pace_is() { [[ "$(json_value "$config" wordsPerMinute)" == "$1" ]]; }
expect_pace() { # $1: words per minute, $2: what did it
  wait_for "$2: wordsPerMinute is not $1" pace_is "$1"
}
# The prompter's area (450 x 256, centred at the top) as it is shown now, into $1.
shot() { import -window root "$work/screen.png" && convert "$work/screen.png" -crop 450x256+531+0 +repage "$1"; }
differing_pixels() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
moved_from() { shot "$work/now.png" && (($(differing_pixels "$1" "$work/now.png") > 500)); }
# What the other client was sent: presses of Up, and of the horizontal wheel.
up_presses() { grep -A2 '^KeyPress event' "$work/xev.log" | grep -c 'keysym 0xff52, Up)' || true; }
sideways_presses() { grep -A2 '^ButtonPress event' "$work/xev.log" | grep -c 'button [67],' || true; }
more_up_presses_than() { (($(up_presses) > $1)); }
more_sideways_presses_than() { (($(sideways_presses) > $1)); }

start_app
wait_for "the prompter did not appear" app_window prompter >/dev/null
log_has 'Failed to install the global shortcuts Ctrl+Shift+Super+Up/Down' &&
  fail "the pace keys were refused"

# Another client, focused, under the pointer and away from the prompter.
xev -geometry 400x300+100+500 -event button -event keyboard >"$work/xev.log" 2>&1 &
pids+=($!)
xev_shown() { xdotool search --onlyvisible --name '^Event Tester$' | head -1 | grep .; }
xev_window=$(wait_for "xev did not start" xev_shown)
xdotool mousemove 300 650
xdotool windowfocus --sync "$xev_window"

# 1. The keys and the horizontal wheel step the pace from the saved 100, and it shows.
shot "$work/a.png"
xdotool key ctrl+shift+super+Up
expect_pace 105 "Ctrl+Shift+Super+Up"
[[ "$(json_value "$config" paceInWordsPerMinute)" == true ]] || fail "the pace is not in force"
# The flash is shown for about a second: on a busy machine the first look may come after it. Each
# further look steps down and up again (back at 105), which shows the flash anew.
flash_seen_again() {
  xdotool key ctrl+shift+super+Down ctrl+shift+super+Up
  moved_from "$work/a.png"
}
moved_from "$work/a.png" ||
  wait_for "the new pace did not show in the prompter" flash_seen_again
expect_pace 105 "Ctrl+Shift+Super+Down and Up"
[[ -n "${CUEBROW_E2E_KEEP:-}" ]] && cp "$work/now.png" "$CUEBROW_E2E_KEEP/pace-flash.png"
xdotool key ctrl+shift+super+Down ctrl+shift+super+Down
expect_pace 95 "Ctrl+Shift+Super+Down"
xdotool keydown ctrl click 7 click 7 click 7 keyup ctrl
expect_pace 110 "Ctrl + wheel right"
xdotool keydown ctrl click 6 keyup ctrl
expect_pace 105 "Ctrl + wheel left"
# A plain Up and a plain sideways turn reach the client; anything before them arrived first.
xdotool key Up
wait_for "a plain Up did not reach the client" more_up_presses_than 0
xdotool click 7
wait_for "a plain sideways wheel did not reach the client" more_sideways_presses_than 0
(($(up_presses) == 1 && $(sideways_presses) == 1)) ||
  fail "the client received a pace key or Ctrl + sideways wheel"

# 2. Switched off, the keys and the wheel reach the client and the pace stays.
stop_app || true
node -e 'const fs = require("fs"); const c = JSON.parse(fs.readFileSync(process.argv[1], "utf8"));
  c.paceShortcutsEnabled = false; c.paceWheelEnabled = false;
  fs.writeFileSync(process.argv[1], JSON.stringify(c))' "$config"
start_app
wait_for "the prompter did not appear again" app_window prompter >/dev/null
xdotool mousemove 300 650
xdotool windowfocus --sync "$xev_window"
xdotool key ctrl+shift+super+Up
wait_for "switched off, Ctrl+Shift+Super+Up did not reach the client" more_up_presses_than 1
xdotool keydown ctrl click 7 keyup ctrl
wait_for "switched off, Ctrl + wheel right did not reach the client" more_sideways_presses_than 1
pace_is 105 || fail "switched off, the pace still changed"
