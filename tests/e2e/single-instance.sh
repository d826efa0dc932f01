#!/usr/bin/env bash
# One Cuebrow per display and per home, under openbox, without a runtime folder: the socket lives
# in a folder of the user's own; a second start on the same display, however it is spelt, shows
# the first and ends with 0; a start for the same home on another display says where Cuebrow
# runs and fails; a hung instance is not taken for a dead one; a folder another user made is not
# trusted.
set -euo pipefail
source "$CUEBROW_SOURCE_DIR/scripts/e2e-lib.sh"

start_private_xvfb 1512x982x24
first_display=$DISPLAY
first_xvfb=$XVFB_PID
start_window_manager
start_private_xvfb 1280x800x24
second_display=$DISPLAY
pids+=("$XVFB_PID")
XVFB_PID=$first_xvfb
export DISPLAY=$first_display

export HOME="$work/home"
unset XDG_RUNTIME_DIR
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"
past_welcome
private="$TMPDIR/cuebrow-$(id -u)"

# The prompter windows on display $1, of any process.
prompters() {
  local n=0 w
  for w in $(DISPLAY=$1 xdotool search --onlyvisible --name '^Cuebrow$' 2>/dev/null); do
    DISPLAY=$1 xdotool getwindowgeometry "$w" | grep -q 'Geometry: 450x' && n=$((n + 1))
  done
  echo "$n"
}
# A start that is not the running instance: it ends by itself, with $status; output in $work/$1.
second_start() { # $1: log file name, then variables to set for it
  local log=$1
  shift
  status=0
  env "$@" timeout "$e2e_wait_seconds" "$CUEBROW_BIN" >"$work/$log" 2>&1 || status=$?
}

start_app
wait_for "the prompter did not appear" app_window prompter >/dev/null
[[ $(stat -c %a "$private") == 700 ]] || fail "$private is not private: $(stat -c %a "$private")"
[[ -S "$private/display-_${DISPLAY#:}" ]] || fail "no socket in $private: $(ls -la "$private")"

# 1. The same display spelt three ways: each start shows the first and ends with 0 (a start that
# ran as a second Cuebrow would not end by itself).
for spelling in "$DISPLAY" "$DISPLAY.0" "unix$DISPLAY"; do
  second_start second.log DISPLAY="$spelling"
  [[ $status -eq 0 ]] || fail "a start on $spelling ended with $status: $(cat "$work/second.log")"
done

# 2. The same home on another display: told where Cuebrow runs, ended with a failure.
second_start other.log DISPLAY="$second_display"
[[ $status -ne 0 && $status -ne 124 ]] || fail "a start for the same home on $second_display ended with $status"
grep -q "runs for this home on display $first_display" "$work/other.log" \
  || fail "the start on $second_display did not say where Cuebrow runs: $(cat "$work/other.log")"
[[ $(prompters "$second_display") -eq 0 ]] || fail "a prompter appeared on $second_display"
[[ $(prompters "$DISPLAY") -eq 1 ]] || fail "a second prompter on $DISPLAY"

# 3. A hung instance (stopped) is neither replaced nor taken for one that showed itself.
kill -STOP "$app_pid"
second_start hung.log
kill -CONT "$app_pid"
[[ $status -ne 0 && $status -ne 124 ]] || fail "a start beside a hung instance ended with $status"
grep -q 'does not answer' "$work/hung.log" || fail "not told that Cuebrow does not answer: $(cat "$work/hung.log")"
[[ -S "$private/display-_${DISPLAY#:}" ]] || fail "the live socket was removed"
second_start second.log
[[ $status -eq 0 ]] || fail "once it answers again, a second start ended with $status"

# 4. The first one ends: the home is free for the other display.
stop_app || fail "cuebrow did not end cleanly"
DISPLAY=$second_display start_app
DISPLAY=$second_display wait_for "the home was not free for $second_display after the first ended" \
  app_window prompter >/dev/null
stop_app || fail "cuebrow on $second_display did not end cleanly"

# 5. A folder of that name made by another user is never used: the app runs all the same, and
# says that a second start will not find it.
if [[ $(id -u) -eq 0 ]]; then
  rm -rf "$private"
  mkdir -m 777 "$private"
  chown nobody "$private"
  start_app
  wait_for "the prompter did not appear beside another user's folder" app_window prompter >/dev/null
  log_has "is not a folder private to this user" || fail "the foreign folder was not told"
  [[ -z "$(ls -A "$private")" ]] || fail "something was put into another user's folder"
  stop_app || fail "cuebrow did not end cleanly"
fi
echo "single-instance: ok"
