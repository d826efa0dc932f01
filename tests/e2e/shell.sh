#!/usr/bin/env bash
# The shell of the real app under Xvfb: global gestures and the toggle shortcut taken from
# another client, Ctrl+V from the clipboard, the tray icon and its menu, one instance per session.
set -euo pipefail
source "$CUEBROW_SOURCE_DIR/scripts/e2e-lib.sh"

start_private_xvfb 1512x982x24
# CUEBROW_E2E_WM=openbox runs the same checks under that window manager.
[[ -n "${CUEBROW_E2E_WM:-}" ]] && start_window_manager "$CUEBROW_E2E_WM"
past_welcome
put_long_script

expect_auto_scroll() { # $1: true or false, $2: what did it
  expect_setting autoScrollEnabled "$1" "$2"
}
more_presses_than() { (($(xev_presses) > $1)); }
# Presses of the T key the other client was sent.
t_presses() { grep -A2 '^KeyPress event' "$work/xev.log" | grep -c 'keysym 0x[57]4, [tT])' || true; }
more_t_presses_than() { (($(t_presses) > $1)); }

trayer --edge bottom --align right --widthtype pixel --width 120 --height 32 >/dev/null 2>&1 &
pids+=($!)
panel_up() { xwininfo -root -tree | grep -q '"panel"'; }
wait_for "trayer did not start" panel_up

start_app
wait_for "the prompter did not appear" app_window prompter >/dev/null

start_xev button keyboard

# 1. A plain wheel reaches the client; Ctrl + wheel scrolls the prompter and the client gets nothing.
xdotool click 5
wait_for "a plain wheel did not reach the client" grep -q 'button 5' "$work/xev.log"
before=$(xev_presses)
shot "$work/a.png"
xdotool keydown ctrl click 5 click 5 click 5 keyup ctrl
wait_for "Ctrl + wheel did not scroll the prompter" moved_from "$work/a.png"
cp "$work/now.png" "$work/b.png"
log_has 'Failed to create scroll event tap' && fail "the grabs were refused"

# 2. Ctrl + right, middle and back clicks switch auto-scroll and never reach the client.
setting_is autoScrollEnabled false || fail "auto-scroll is on at the start"
xdotool keydown ctrl click 3 keyup ctrl
expect_auto_scroll true "Ctrl + right click"
xdotool keydown ctrl click 2 keyup ctrl
expect_auto_scroll false "Ctrl + middle click"
xdotool keydown ctrl click 8 keyup ctrl
expect_auto_scroll true "Ctrl + back click"
xdotool keydown ctrl click 8 keyup ctrl
expect_auto_scroll false "Ctrl + back click"
# A plain click does reach the client; whatever else it was sent arrived before it.
xdotool click 3
wait_for "a plain right click did not reach the client" more_presses_than "$before"
(($(xev_presses) == before + 1)) || fail "the client received a Ctrl + wheel or a Ctrl + click"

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
# Not taken by the app, the keys go to the focused client; taken, they would not have.
xdotool key ctrl+shift+super+t
wait_for "with Caps Lock on, Ctrl+Shift+Super+T did not reach the client" more_t_presses_than 0
(($(t_presses) == 1)) || fail "the client received the Ctrl+Shift+Super+T the app took"
setting_is autoScrollEnabled false || fail "Ctrl+Shift+Super+T acted with Caps Lock on"
xdotool key Caps_Lock

# 4. Ctrl+V in the prompter pastes the clipboard's text and keeps it.
printf 'Pasted from **xclip**' >"$work/clip.txt"
xclip -selection clipboard -quiet -i "$work/clip.txt" >/dev/null 2>&1 &
pids+=($!)
clipboard_holds() { [[ "$(xclip -selection clipboard -o)" == 'Pasted from **xclip**' ]]; }
wait_for "xclip did not take the clipboard" clipboard_holds
prompter=$(app_window prompter) || fail "the prompter is gone"
xdotool mousemove 756 150
xdotool windowfocus --sync "$prompter"
shot "$work/c.png"
xdotool key ctrl+v
pasted() { [[ "$(cat "$(support_file clipboard-content.md)")" == 'Pasted from **xclip**' ]]; }
wait_for "Ctrl+V did not write clipboard-content.md" pasted
wait_for "the pasted text is not shown" moved_from "$work/c.png"
cp "$work/now.png" "$work/d.png"

# 5. The close button hides the prompter; a second start shows it and ends with 0 at once.
read -r px py _ _ < <(window_geometry "$prompter")
xdotool mousemove $((px + 16)) $((py + 12)) click 1
wait_for "the close button did not hide the prompter" not app_window prompter
kill -0 "$app_pid" || fail "the close button ended the app"
status=0
timeout "$e2e_wait_seconds" "$CUEBROW_BIN" >"$work/second.log" 2>&1 || status=$?
[[ $status -eq 0 ]] || fail "the second start ended with $status"
wait_for "the second start did not show the prompter" app_window prompter >/dev/null

# 6. The tray icon and its menu: "Show Cuebrow" first, "Quit Cuebrow" last.
# The tray icon: the small Cuebrow window the panel embeds.
icon_position() {
  # A window that goes away during the walk makes xwininfo fail; what it printed still counts.
  { xwininfo -root -tree 2>/dev/null || true; } | awk '/"Cuebrow": \("cuebrow" "Cuebrow"\)/ {
    split($(NF-1), size, /[x+]/); split($NF, at, /\+/)
    if (size[1] < 64 && size[2] < 64) { print at[2], at[3]; found = 1; exit } }
    END { exit !found }'
}
icon=$(wait_for "no tray icon in the panel" icon_position)
read -r ix iy <<<"$icon"
# Keys typed before the menu is on screen would go elsewhere: they wait for it.
open_menu() {
  xdotool mousemove $((ix + 8)) $((iy + 8)) click 3
  wait_for "the tray icon opened no menu" app_window popup >/dev/null
}
xdotool mousemove $((px + 16)) $((py + 12)) click 1
wait_for "the close button did not hide the prompter again" not app_window prompter
open_menu
import -window root "$work/menu.png"
xdotool key Down Return
wait_for "\"Show Cuebrow\" did not show the prompter" app_window prompter >/dev/null
wait_for "the menu stayed open after \"Show Cuebrow\"" not app_window popup
open_menu
xdotool key Up Return
wait_for "\"Quit Cuebrow\" did not end the app" app_ended
status=0
stop_app || status=$?
[[ $status -eq 0 ]] || fail "\"Quit Cuebrow\" ended the app with status $status"

# 7. A run killed outright leaves its socket behind; the next start still comes up.
start_app
wait_for "the prompter did not appear again" app_window prompter >/dev/null
killed=$app_pid
stop_app KILL || true
wait_for "the killed run's prompter stayed on screen" not app_window prompter "$killed"
start_app
# Its own prompter: it is the running instance, not a second start that asked the dead one.
wait_for "a start after a killed run did not come up" app_window prompter >/dev/null
kill -0 "$app_pid" || fail "the start after a killed run ended by itself"

# 8. Grabs held by another client are refused with the written message; the app runs on.
mkdir -m 700 "$work/runtime2"
HOME="$work/home2" past_welcome
HOME="$work/home2" XDG_RUNTIME_DIR="$work/runtime2" "$CUEBROW_BIN" >"$work/other.log" 2>&1 &
other_pid=$!
pids+=("$other_pid")
wait_for "grabs held by another client were not reported" \
  grep -q 'Failed to create scroll event tap' "$work/other.log"
wait_for "refused grabs kept the other start from showing its prompter" app_window prompter "$other_pid" >/dev/null
kill -0 "$other_pid" || fail "refused grabs ended the app"
kill "$other_pid"
wait "$other_pid" || true

stop_app TERM || fail "cuebrow did not end cleanly"

[[ -n "${CUEBROW_E2E_KEEP:-}" ]] && cp "$work"/*.png "$CUEBROW_E2E_KEEP"/
echo "shell: ok"
