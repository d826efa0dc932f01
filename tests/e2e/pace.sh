#!/usr/bin/env bash
# The pace in words per minute from another application under Xvfb: Ctrl+Shift+Super+Up / Down
# and Ctrl + horizontal wheel change it and config.json follows, the prompter shows it, and with
# the keys switched off they reach the other application instead.
set -euo pipefail
source "$CUEBROW_SOURCE_DIR/scripts/e2e-lib.sh"
waitfor() { # $1: tries of 0.1 s, then the command
  local tries=$1
  shift
  for _ in $(seq 1 "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}

start_private_xvfb 1512x982x24
export HOME="$work/home"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
support_past_welcome
for i in $(seq 1 80); do echo "Line $i of the talk, long enough to need scrolling."; echo; done \
  >"$support/clipboard-content.md"

config_value() { # $1: key
  node -e 'process.stdout.write(String(JSON.parse(require("fs").readFileSync(process.argv[1],
    "utf8"))[process.argv[2]]))' "$support/config.json" "$1"
}
expect_pace() { # $1: words per minute, $2: what did it
  waitfor 50 bash -c "[[ \$(node -e 'process.stdout.write(String(JSON.parse(require(\"fs\")
    .readFileSync(process.argv[1], \"utf8\")).wordsPerMinute))' \"$support/config.json\") == $1 ]]" \
    || fail "$2: wordsPerMinute is $(config_value wordsPerMinute), not $1"
}
prompter_visible() { xdotool search --onlyvisible --name '^Cuebrow$' >/dev/null 2>&1; }
shot() { import -window root "$1"; convert "$1" -crop 450x256+531+0 +repage "$1"; }
differing_pixels() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
# The client's events of the arrows and the horizontal wheel (the modifiers always reach it).
arrow_events() { grep -c 'keysym 0xff5[24]' "$work/xev.log" || true; }
sideways_events() { grep -c 'button [67],' "$work/xev.log" || true; }

start_app() {
  "$CUEBROW_BIN" >"$work/log" 2>&1 &
  app_pid=$!
  waitfor 100 prompter_visible || fail "the prompter did not appear"
}
stop_app() {
  kill "$app_pid"
  wait "$app_pid" || true
  app_pid=
}

start_app
grep -q 'Failed to install the global shortcuts Ctrl+Shift+Super+Up/Down' "$work/log" &&
  fail "the pace keys were refused"

# Another client, focused and under the pointer, away from the prompter.
xev -geometry 400x300+100+500 -event keyboard -event button >"$work/xev.log" 2>&1 &
pids+=($!)
waitfor 50 bash -c 'xdotool search --name "^Event Tester$" >/dev/null' || fail "xev did not start"
xev_window=$(xdotool search --name '^Event Tester$' | head -1)
xdotool mousemove 300 650
xdotool windowfocus "$xev_window"
sleep 0.5
arrows=$(arrow_events)
sideways=$(sideways_events)

# 1. The keys and the horizontal wheel step the pace from the saved 100, and it shows.
shot "$work/a.png"
xdotool key ctrl+shift+super+Up
expect_pace 105 "Ctrl+Shift+Super+Up"
[[ $(config_value paceInWordsPerMinute) == true ]] || fail "the pace is not in force"
sleep 0.3
shot "$work/flash.png"
[[ $(differing_pixels "$work/a.png" "$work/flash.png") -gt 500 ]] || fail "no pace shown"
xdotool key ctrl+shift+super+Down ctrl+shift+super+Down
expect_pace 95 "Ctrl+Shift+Super+Down"
xdotool keydown ctrl click 7 click 7 click 7 keyup ctrl
expect_pace 110 "Ctrl + wheel right"
xdotool keydown ctrl click 6 keyup ctrl
expect_pace 105 "Ctrl + wheel left"
sleep 0.3
[[ $(arrow_events) -eq $arrows && $(sideways_events) -eq $sideways ]] ||
  fail "the client received a pace key or wheel"
[[ -n "${CUEBROW_E2E_KEEP:-}" ]] && cp "$work/flash.png" "$CUEBROW_E2E_KEEP/pace-flash.png"

# 2. Switched off, the keys and the wheel reach the client and the pace stays.
stop_app
node -e 'const fs = require("fs"); const c = JSON.parse(fs.readFileSync(process.argv[1], "utf8"));
  c.paceShortcutsEnabled = false; c.paceWheelEnabled = false;
  fs.writeFileSync(process.argv[1], JSON.stringify(c))' "$support/config.json"
start_app
xdotool mousemove 300 650
xdotool windowfocus "$xev_window"
sleep 0.5
arrows=$(arrow_events)
sideways=$(sideways_events)
xdotool key ctrl+shift+super+Up
xdotool keydown ctrl click 7 keyup ctrl
waitfor 50 bash -c "(( \$(grep -c 'keysym 0xff52' '$work/xev.log') > $arrows ))" ||
  fail "switched off, Ctrl+Shift+Super+Up did not reach the client"
waitfor 50 bash -c "(( \$(grep -c 'button [67],' '$work/xev.log') > $sideways ))" ||
  fail "switched off, Ctrl + wheel right did not reach the client"
[[ $(config_value wordsPerMinute) == 105 ]] || fail "switched off, the pace still changed"
echo "pace: ok"
