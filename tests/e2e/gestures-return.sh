#!/usr/bin/env bash
# Global gestures under openbox: refused at start because another client holds them, they are
# taken as soon as that client goes, said once, and then work, also with AltGr held.
set -euo pipefail
source "$CUEBROW_SOURCE_DIR/scripts/e2e-lib.sh"

start_private_xvfb 1512x982x24
start_window_manager
xmodmap -pm | grep -q 'mod5.*ISO_Level3_Shift' || fail "AltGr is not on a modifier here"

# The holder has a home and a runtime folder of its own, so both run on this display; the app
# under test has the usual ones.
holder_home="$work/holder/home"
mkdir -m 700 -p "$work/holder/runtime"
HOME=$holder_home past_welcome
past_welcome
put_long_script

HOME=$holder_home XDG_RUNTIME_DIR="$work/holder/runtime" "$CUEBROW_BIN" >"$work/holder.log" 2>&1 &
holder_pid=$!
pids+=("$holder_pid")
wait_for "the first Cuebrow did not come up" app_window prompter "$holder_pid" >/dev/null
grep -q 'Failed to create scroll event tap' "$work/holder.log" &&
  fail "the first Cuebrow could not take the gestures"

# Each periodic check of the grabs writes a line, so that the test can tell checks went by.
QT_LOGGING_RULES="app.cuebrow.Cuebrow.grabchecks.debug=true" start_app
checks() { grep -c 'Checked the global grabs' "$work/log" || true; }
more_checks_than() { (($(checks) > $1)); }
told() { grep -c "$1" "$work/log" || true; }
wait_for "grabs held by another client were not reported" log_has 'Failed to create scroll event tap'
log_has 'Failed to install the global shortcut' || fail "the shortcut was not refused"
# Two checks tried again in vain, and said nothing more.
checked=$(checks)
wait_for "the grabs were not checked again" more_checks_than $((checked + 1))
for refusal in 'Failed to create scroll event tap' 'Failed to install the global shortcut ' \
  'Failed to install the global shortcuts Ctrl+Shift+Super+Up/Down' 'Failed to grab Ctrl + horizontal wheel'; do
  (($(told "$refusal") == 1)) || fail "\"$refusal\" was told $(told "$refusal") times, not once"
done

# The holder goes; within a check or two the gestures are this run's, and it says so once.
kill "$holder_pid"
wait "$holder_pid" || true
wait_for "the gestures did not come back after their holder went" \
  log_has 'The global gestures (Ctrl + Scroll, Ctrl + click) work again'
wait_for "the shortcut did not come back after its holder went" \
  log_has 'The global shortcut Ctrl+Shift+Super+T works again'
checked=$(checks)
wait_for "the grabs were not checked again" more_checks_than $((checked + 1))
for back in 'work again' 'works again'; do
  (($(told "$back") == 1)) || fail "\"$back\" was told $(told "$back") times, not once"
done
(($(told 'Failed to create scroll event tap') == 1)) || fail "the refusal was told again"

# Another client under the pointer; the gestures reach Cuebrow, not it.
wait_for "the prompter did not appear" app_window prompter >/dev/null
start_xev button
before=$(xev_presses)
shot "$work/a.png"
xdotool keydown ctrl keydown ISO_Level3_Shift click 5 click 5 click 5 keyup ISO_Level3_Shift keyup ctrl
wait_for "Ctrl + AltGr + wheel did not scroll the prompter" moved_from "$work/a.png"
setting_is autoScrollEnabled false || fail "auto-scroll is on at the start"
xdotool keydown ctrl click 3 keyup ctrl
expect_setting autoScrollEnabled true "Ctrl + right click"
xdotool keydown ctrl keydown ISO_Level3_Shift click 3 keyup ISO_Level3_Shift keyup ctrl
expect_setting autoScrollEnabled false "Ctrl + AltGr + right click"
xdotool key ctrl+shift+super+t
expect_setting autoScrollEnabled true "Ctrl+Shift+Super+T"
# A plain click does reach the client; whatever else it was sent arrived before it.
xdotool click 1
more_presses_than() { (($(xev_presses) > $1)); }
wait_for "a plain click did not reach the client" more_presses_than "$before"
(($(xev_presses) == before + 1)) || fail "the client received a Ctrl + AltGr + wheel or a Ctrl + click"

stop_app || fail "cuebrow did not end cleanly"
echo "gestures-return: ok"
