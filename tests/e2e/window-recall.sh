#!/usr/bin/env bash
# Under openbox: windows the window manager hid ("show desktop", an iconify) come back when the
# app is asked for them (a second start), the welcome window as well as the prompter.
set -euo pipefail
source "$CUEBROW_SOURCE_DIR/scripts/e2e-lib.sh"

start_private_xvfb 1512x982x24
# With its own configuration, in which Super+D is "show desktop".
start_window_manager

showing_desktop_off() { xprop -root _NET_SHOWING_DESKTOP | grep -q '= 0'; }
second_start() { # $1: what for
  local status=0
  timeout "$e2e_wait_seconds" "$CUEBROW_BIN" >"$work/second.log" 2>&1 || status=$?
  [[ $status -eq 0 ]] || fail "$1: the second start ended with $status"
}
# Hides the app's window of KIND ($1) the way $2 says, then asks for it back with a second start.
hide_and_recall() {
  local kind=$1 how=$2 id
  id=$(wait_for "no $kind window to hide" app_window "$kind")
  case "$how" in
    show-desktop) xdotool key super+d ;;
    iconify) xdotool windowminimize "$id" ;;
  esac
  wait_for "$how did not hide the $kind window" not app_window "$kind" >/dev/null
  second_start "$how"
  wait_for "after $how, a second start left the $kind window unmapped" app_window "$kind" >/dev/null
  wait_for "after $how, the desktop is still shown" showing_desktop_off
  [[ $kind == prompter ]] && keeps_its_states "$how"
  return 0
}
# The prompter after coming back is still above the others and out of the taskbar. The window
# manager takes the states when it maps the window, so once it is mapped they are there or lost.
keeps_its_states() { # $1: how it was hidden
  local id state
  id=$(app_window prompter) || fail "after $1, the prompter is gone again"
  for state in _NET_WM_STATE_ABOVE _NET_WM_STATE_SKIP_TASKBAR; do
    xprop -id "$id" _NET_WM_STATE | grep -q "$state" || fail "after $1, the prompter lacks $state"
  done
}

# 1. The welcome window of a first run.
start_app
wait_for "the welcome window did not appear" app_window welcome >/dev/null
for how in show-desktop iconify show-desktop; do hide_and_recall welcome "$how"; done
stop_app || true

# 2. The prompter, past the first run, in a home of its own.
export HOME="$work/home2"
mkdir -p "$HOME"
past_welcome
echo "A script to read." | put_support_file clipboard-content.md
start_app
wait_for "the prompter did not appear" app_window prompter >/dev/null
for how in show-desktop iconify show-desktop; do hide_and_recall prompter "$how"; done
stop_app || fail "cuebrow did not end cleanly"
