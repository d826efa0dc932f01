#!/usr/bin/env bash
# Global gestures under openbox: refused at start because another client holds them, they are
# taken as soon as that client goes, said once, and then work, also with AltGr held.
set -euo pipefail
source "$CUEBROW_SOURCE_DIR/scripts/e2e-lib.sh"
waitfor() { # $1: tries of 0.1 s, then the command
  local tries=$1
  shift
  for _ in $(seq 1 "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}
command -v openbox >/dev/null || fail "openbox is not installed (scripts/install-deps.sh)"

start_private_xvfb 1512x982x24
openbox >/dev/null 2>&1 &
pids+=($!)
waitfor 50 bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window' \
  || fail "openbox did not start"
xmodmap -pm | grep -q 'mod5.*ISO_Level3_Shift' || fail "AltGr is not on a modifier here"

# Each run has a home and a runtime folder of its own, so both run on this display.
make_home() { # $1: name
  mkdir -p "$work/$1/runtime"
  chmod 700 "$work/$1/runtime"
  HOME="$work/$1/home" past_welcome
}
make_home holder
make_home app
for i in $(seq 1 80); do echo "Line $i of the talk, long enough to need scrolling."; echo; done \
  | HOME="$work/app/home" put_support_file clipboard-content.md
config=$(HOME="$work/app/home" support_file config.json)
auto_scroll() {
  node -e 'process.stdout.write(String(JSON.parse(require("fs").readFileSync(process.argv[1],
    "utf8")).autoScrollEnabled))' "$config"
}
expect_auto_scroll() { # $1: true or false, $2: what did it
  waitfor 50 bash -c "[[ \$(node -e 'process.stdout.write(String(JSON.parse(require(\"fs\")
    .readFileSync(process.argv[1], \"utf8\")).autoScrollEnabled))' \"$config\") == $1 ]]" \
    || fail "$2: autoScrollEnabled is $(auto_scroll), not $1"
}

HOME="$work/holder/home" XDG_RUNTIME_DIR="$work/holder/runtime" "$CUEBROW_BIN" >"$work/holder.log" 2>&1 &
holder_pid=$!
pids+=("$holder_pid")
# The prompter: a visible Cuebrow window as wide as the settings say.
prompter_window() {
  local w
  for w in $(xdotool search --onlyvisible --name '^Cuebrow$' 2>/dev/null); do
    xdotool getwindowgeometry "$w" | grep -q 'Geometry: 450x' && { echo "$w"; return 0; }
  done
  return 1
}
waitfor 100 prompter_window >/dev/null || fail "the first Cuebrow did not come up"
waitfor 50 bash -c "! grep -q 'Failed to create scroll event tap' '$work/holder.log'" \
  || fail "the first Cuebrow could not take the gestures"

HOME="$work/app/home" XDG_RUNTIME_DIR="$work/app/runtime" "$CUEBROW_BIN" >"$work/log" 2>&1 &
app_pid=$!
waitfor 100 grep -q 'Failed to create scroll event tap' "$work/log" \
  || fail "grabs held by another client were not reported"
grep -q 'Failed to install the global shortcut' "$work/log" || fail "the shortcut was not refused"

# The holder goes; within a check or two the gestures are this run's, and it says so once.
kill "$holder_pid"
wait "$holder_pid" || true
waitfor 100 grep -q 'The global gestures (Ctrl + Scroll, Ctrl + click) work again' "$work/log" \
  || fail "the gestures did not come back after their holder went"
waitfor 50 grep -q 'The global shortcut Ctrl+Shift+Super+T works again' "$work/log" \
  || fail "the shortcut did not come back after its holder went"
sleep 3 # two more checks: nothing more is said
[[ $(grep -c 'Failed to create scroll event tap' "$work/log") -eq 1 ]] || fail "the refusal was told more than once"
[[ $(grep -c 'work again' "$work/log") -eq 1 ]] || fail "the return was told more than once"

# Another client under the pointer; the gestures reach Cuebrow, not it.
xev -geometry 400x300+100+500 -event button >"$work/xev.log" 2>&1 &
pids+=($!)
waitfor 50 bash -c 'xdotool search --name "^Event Tester$" >/dev/null' || fail "xev did not start"
xdotool mousemove 300 650
sleep 0.5
presses() { grep -c '^ButtonPress event' "$work/xev.log" || true; }
prompter=$(prompter_window) || fail "no prompter window"
before=$(presses)
import -window "$prompter" "$work/a.png"
xdotool keydown ctrl keydown ISO_Level3_Shift click 5 click 5 click 5 keyup ISO_Level3_Shift keyup ctrl
sleep 0.7
import -window "$prompter" "$work/b.png"
moved=$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true)
[[ "$moved" -gt 500 ]] || fail "Ctrl + AltGr + wheel did not scroll the prompter ($moved pixels differ)"
[[ $(presses) -eq $before ]] || fail "the client received the Ctrl + AltGr + wheel"
[[ $(auto_scroll) == false ]] || fail "auto-scroll is on at the start"
xdotool keydown ctrl click 3 keyup ctrl
expect_auto_scroll true "Ctrl + right click"
xdotool keydown ctrl keydown ISO_Level3_Shift click 3 keyup ISO_Level3_Shift keyup ctrl
expect_auto_scroll false "Ctrl + AltGr + right click"
xdotool key ctrl+shift+super+t
expect_auto_scroll true "Ctrl+Shift+Super+T"
[[ $(presses) -eq $before ]] || fail "the client received a Ctrl + click"

kill "$app_pid"
wait "$app_pid" || fail "cuebrow did not end cleanly"
app_pid=
echo "gestures-return: ok"
