#!/usr/bin/env bash
# The shell of the real app under Xvfb: global gestures and the toggle shortcut taken from
# another client, Ctrl+V from the clipboard, the tray icon and its menu, one instance per session.
set -euo pipefail
source "$CUEBROW_SOURCE_DIR/scripts/e2e-lib.sh"
fail() {
  echo "FAIL: $*" >&2
  [[ -f "$work/log" ]] && tail -30 "$work/log" >&2
  [[ -n "${CUEBROW_E2E_KEEP:-}" ]] && import -window root "$CUEBROW_E2E_KEEP/shell-fail.png"
  exit 1
}
waitfor() { # $1: tries of 0.1 s, then the command
  local tries=$1
  shift
  for _ in $(seq 1 "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}

start_private_xvfb 1512x982x24
# CUEBROW_E2E_WM=openbox runs the same checks under that window manager.
if [[ -n "${CUEBROW_E2E_WM:-}" ]]; then
  "$CUEBROW_E2E_WM" >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
fi
export HOME="$work/home"
# The instance socket lives in a runtime folder of this test alone.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
support_past_welcome
for i in $(seq 1 80); do echo "Line $i of the talk, long enough to need scrolling."; echo; done \
  >"$support/clipboard-content.md"

auto_scroll() {
  node -e 'process.stdout.write(String(JSON.parse(require("fs").readFileSync(process.argv[1],
    "utf8")).autoScrollEnabled))' "$support/config.json"
}
expect_auto_scroll() { # $1: true or false, $2: what did it
  waitfor 50 bash -c "[[ \$(node -e 'process.stdout.write(String(JSON.parse(require(\"fs\")
    .readFileSync(process.argv[1], \"utf8\")).autoScrollEnabled))' \"$support/config.json\") == $1 ]]" \
    || fail "$2: autoScrollEnabled is $(auto_scroll), not $1"
}
# The prompter: the visible Cuebrow window as wide as the settings say (the tray icon is one too).
prompter_window() {
  local w
  for w in $(xdotool search --onlyvisible --name '^Cuebrow$' 2>/dev/null); do
    xdotool getwindowgeometry "$w" | grep -q 'Geometry: 450x' && { echo "$w"; return 0; }
  done
  return 1
}
prompter_visible() { prompter_window >/dev/null; }
prompter_hidden() { ! prompter_window >/dev/null; }
shot() { import -window root "$1"; convert "$1" -crop 450x256+531+0 +repage "$1"; }
differing_pixels() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
presses() { grep -c '^ButtonPress event' "$work/xev.log" || true; }

trayer --edge bottom --align right --widthtype pixel --width 120 --height 32 >/dev/null 2>&1 &
pids+=($!)
waitfor 50 bash -c 'xwininfo -root -tree | grep -q "\"panel\""' || fail "trayer did not start"

"$CUEBROW_BIN" >"$work/log" 2>&1 &
app_pid=$!
waitfor 100 prompter_visible || fail "the prompter did not appear"
grep -q 'Failed to create scroll event tap' "$work/log" && fail "the grabs were refused"

# Another client, focused, under the pointer and away from the prompter.
xev -geometry 400x300+100+500 -event button >"$work/xev.log" 2>&1 &
pids+=($!)
waitfor 50 bash -c 'xdotool search --name "^Event Tester$" >/dev/null' || fail "xev did not start"
xev_window=$(xdotool search --name '^Event Tester$' | head -1)
xdotool mousemove 300 650
xdotool windowfocus "$xev_window"
sleep 0.5

# 1. A plain wheel reaches the client; Ctrl + wheel scrolls the prompter and the client gets nothing.
xdotool click 5
waitfor 30 bash -c "grep -q 'button 5' '$work/xev.log'" || fail "a plain wheel did not reach the client"
before=$(presses)
shot "$work/a.png"
xdotool keydown ctrl click 5 click 5 click 5 keyup ctrl
sleep 0.7
shot "$work/b.png"
moved=$(differing_pixels "$work/a.png" "$work/b.png")
[[ "$moved" -gt 500 ]] || fail "Ctrl + wheel did not scroll the prompter ($moved pixels differ)"
[[ $(presses) -eq $before ]] || fail "the client received the Ctrl + wheel"

# 2. Ctrl + right, middle and back clicks switch auto-scroll and never reach the client.
[[ $(auto_scroll) == false ]] || fail "auto-scroll is on at the start"
xdotool keydown ctrl click 3 keyup ctrl
expect_auto_scroll true "Ctrl + right click"
xdotool keydown ctrl click 2 keyup ctrl
expect_auto_scroll false "Ctrl + middle click"
xdotool keydown ctrl click 8 keyup ctrl
expect_auto_scroll true "Ctrl + back click"
xdotool keydown ctrl click 8 keyup ctrl
expect_auto_scroll false "Ctrl + back click"
[[ $(presses) -eq $before ]] || fail "the client received a Ctrl + click"
xdotool click 3
waitfor 30 bash -c "[[ \$(grep -c '^ButtonPress event' '$work/xev.log') -gt $before ]]" \
  || fail "a plain right click did not reach the client"

# 3. Ctrl+Shift+Super+T toggles from the other client, with Num Lock on; not with Caps Lock on.
xdotool key Num_Lock
xset q | grep -Eq 'Num Lock: +on' || fail "could not switch Num Lock on"
xdotool key ctrl+shift+super+t
expect_auto_scroll true "Ctrl+Shift+Super+T with Num Lock"
xdotool key Num_Lock
xdotool key ctrl+shift+super+t
expect_auto_scroll false "Ctrl+Shift+Super+T"
xdotool key Caps_Lock
xset q | grep -Eq 'Caps Lock: +on' || fail "could not switch Caps Lock on"
xdotool key ctrl+shift+super+t
sleep 1
[[ $(auto_scroll) == false ]] || fail "Ctrl+Shift+Super+T acted with Caps Lock on"
xdotool key Caps_Lock

# 4. Ctrl+V in the prompter pastes the clipboard's text and keeps it.
printf 'Pasted from **xclip**' >"$work/clip.txt"
xclip -selection clipboard -quiet -i "$work/clip.txt" >/dev/null 2>&1 &
pids+=($!)
sleep 0.3
prompter=$(prompter_window)
xdotool mousemove 756 150
xdotool windowfocus "$prompter"
shot "$work/c.png"
xdotool key ctrl+v
waitfor 50 bash -c "[[ \$(cat '$support/clipboard-content.md' 2>/dev/null) == 'Pasted from **xclip**' ]]" \
  || fail "Ctrl+V did not write clipboard-content.md"
sleep 0.5
shot "$work/d.png"
[[ $(differing_pixels "$work/c.png" "$work/d.png") -gt 500 ]] || fail "the pasted text is not shown"

# 5. The close button hides the prompter; a second start shows it and ends with 0 at once.
read -r px py < <(xdotool getwindowgeometry "$prompter" | awk -F'[ ,]+' '/Position/{print $3, $4}')
xdotool mousemove $((px + 16)) $((py + 12)) click 1
waitfor 50 prompter_hidden || fail "the close button did not hide the prompter"
kill -0 "$app_pid" || fail "the close button ended the app"
status=0
timeout 20 "$CUEBROW_BIN" >"$work/second.log" 2>&1 || status=$?
[[ $status -eq 0 ]] || fail "the second start ended with $status"
waitfor 50 prompter_visible || fail "the second start did not show the prompter"

# 6. The tray icon and its menu: "Show Cuebrow" first, "Quit Cuebrow" last.
# The tray icon: the small Cuebrow window the panel embeds.
icon_position() {
  # A window that goes away during the walk makes xwininfo fail; what it printed still counts.
  { xwininfo -root -tree 2>/dev/null || true; } | awk '/"Cuebrow": \("cuebrow" "Cuebrow"\)/ {
    split($(NF-1), size, /[x+]/); split($NF, at, /\+/)
    if (size[1] < 64 && size[2] < 64) { print at[2], at[3]; found = 1; exit } }
    END { exit !found }'
}
waitfor 50 icon_position >/dev/null || fail "no tray icon in the panel"
read -r ix iy < <(icon_position) || fail "no tray icon in the panel"
open_menu() { xdotool mousemove $((ix + 8)) $((iy + 8)) click 3; sleep 0.7; }
xdotool mousemove $((px + 16)) $((py + 12)) click 1
waitfor 50 prompter_hidden || fail "the close button did not hide the prompter again"
open_menu
import -window root "$work/menu.png"
xdotool key Down Return
waitfor 50 prompter_visible || fail "\"Show Cuebrow\" did not show the prompter"
open_menu
xdotool key Up Return
status=0
for _ in $(seq 1 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
wait "$app_pid" || status=$?
app_pid=
[[ $status -eq 0 ]] || fail "\"Quit Cuebrow\" ended the app with status $status"

# 7. A run killed outright leaves its socket behind; the next start still comes up.
"$CUEBROW_BIN" >"$work/log" 2>&1 &
app_pid=$!
waitfor 100 prompter_visible || fail "the prompter did not appear again"
kill -9 "$app_pid"
wait "$app_pid" 2>/dev/null || true
waitfor 50 prompter_hidden || true
"$CUEBROW_BIN" >"$work/log" 2>&1 &
app_pid=$!
waitfor 100 prompter_visible || fail "a start after a killed run did not come up"
sleep 1
kill -0 "$app_pid" || fail "the start after a killed run ended by itself"

# 8. Grabs held by another client are refused with the written message; the app runs on.
mkdir -m 700 "$work/runtime2"
mkdir -p "$work/home2/Library/Application Support/Cuebrow"
echo '{"hasCompletedOnboarding": true}' >"$work/home2/Library/Application Support/Cuebrow/config.json"
HOME="$work/home2" XDG_RUNTIME_DIR="$work/runtime2" "$CUEBROW_BIN" >"$work/other.log" 2>&1 &
other_pid=$!
pids+=("$other_pid")
waitfor 100 grep -q 'Failed to create scroll event tap' "$work/other.log" \
  || fail "grabs held by another client were not reported"
kill -0 "$other_pid" || fail "refused grabs ended the app"
kill "$other_pid"
wait "$other_pid" || true

kill "$app_pid"
wait "$app_pid" || fail "cuebrow did not end cleanly"
app_pid=

[[ -n "${CUEBROW_E2E_KEEP:-}" ]] && cp "$work"/*.png "$CUEBROW_E2E_KEEP"/
echo "shell: ok"
