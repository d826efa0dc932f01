#!/usr/bin/env bash
# The pace in words per minute from another application under Xvfb: Ctrl+Shift+Super+Up / Down
# and Ctrl + horizontal wheel change it, config.json follows and the prompter shows it; with the
# keys and the wheel switched off in config.json they reach the other application instead.
set -euo pipefail
source "$CUEBROW_SOURCE_DIR/scripts/e2e-lib.sh"

start_private_xvfb 1512x982x24
past_welcome
put_long_script

expect_pace() { # $1: words per minute, $2: what did it
  expect_setting wordsPerMinute "$1" "$2"
}
# What the other client was sent: presses of Up, and of the horizontal wheel.
up_presses() { grep -A2 '^KeyPress event' "$work/xev.log" | grep -c 'keysym 0xff52, Up)' || true; }
sideways_presses() { grep -A2 '^ButtonPress event' "$work/xev.log" | grep -c 'button [67],' || true; }
more_up_presses_than() { (($(up_presses) > $1)); }
more_sideways_presses_than() { (($(sideways_presses) > $1)); }

start_app
wait_for "the prompter did not appear" app_window prompter >/dev/null
log_has 'Failed to install the global shortcuts Ctrl+Shift+Super+Up/Down' &&
  fail "the pace keys were refused"
start_xev button keyboard

# The new pace flashes in the prompter for a moment only, shorter than a busy machine may take
# for one picture of the screen: xwd (quick, one window) takes pictures of the prompter one after
# another from before the key on, and keeps the first that differs from the one before it.
watch_prompter() { # $1: the prompter's window
  xwd -silent -id "$1" -out "$work/before.xwd" || return
  : >"$work/watching"
  until [[ -e "$work/changed.xwd" ]]; do
    xwd -silent -id "$1" -out "$work/frame.xwd" 2>/dev/null || continue
    cmp -s "$work/frame.xwd" "$work/before.xwd" || mv "$work/frame.xwd" "$work/changed.xwd"
  done
}

# 1. The keys and the horizontal wheel step the pace from the saved 100, and it shows.
prompter=$(app_window prompter) || fail "the prompter is gone"
watch_prompter "$prompter" &
pids+=($!)
wait_for "no picture of the prompter" test -e "$work/watching"
xdotool key ctrl+shift+super+Up
expect_pace 105 "Ctrl+Shift+Super+Up"
setting_is paceInWordsPerMinute true || fail "the pace is not in force"
wait_for "the new pace did not show in the prompter" test -e "$work/changed.xwd"
[[ -n "${CUEBROW_E2E_KEEP:-}" ]] && convert "xwd:$work/changed.xwd" "$CUEBROW_E2E_KEEP/pace-flash.png"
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
restart_with_settings '{"paceShortcutsEnabled": false, "paceWheelEnabled": false}'
xdotool mousemove 300 650
xdotool windowfocus --sync "$xev_window"
xdotool key ctrl+shift+super+Up
wait_for "switched off, Ctrl+Shift+Super+Up did not reach the client" more_up_presses_than 1
xdotool keydown ctrl click 7 keyup ctrl
wait_for "switched off, Ctrl + wheel right did not reach the client" more_sideways_presses_than 1
setting_is wordsPerMinute 105 || fail "switched off, the pace still changed"
