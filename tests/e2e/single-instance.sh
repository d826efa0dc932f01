#!/usr/bin/env bash
# One Cuebrow per display and per home, under openbox, without a runtime folder: the socket lives
# in a folder of the user's own; a second start on the same display, however it is spelt, shows
# the first and ends with 0; a start for the same home on another display says where Cuebrow
# runs and fails; a hung instance is not taken for a dead one; a folder another user made is not
# trusted.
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
first_display=$DISPLAY
first_xvfb=$XVFB_PID
openbox >/dev/null 2>&1 &
pids+=($!)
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

prompters() { # $1: display
  local n=0 w
  for w in $(DISPLAY=$1 xdotool search --onlyvisible --name '^Cuebrow$' 2>/dev/null); do
    DISPLAY=$1 xdotool getwindowgeometry "$w" | grep -q 'Geometry: 450x' && n=$((n + 1))
  done
  echo "$n"
}
one_prompter() { [[ $(prompters "$DISPLAY") -eq 1 ]]; }

"$CUEBROW_BIN" >"$work/log" 2>&1 &
app_pid=$!
waitfor 100 one_prompter || fail "the prompter did not appear"
[[ $(stat -c %a "$private") == 700 ]] || fail "$private is not private: $(stat -c %a "$private")"
[[ -S "$private/display-_${DISPLAY#:}" ]] || fail "no socket in $private: $(ls -la "$private")"

# 1. The same display spelt three ways: each start shows the first and ends with 0.
for spelling in "$DISPLAY" "$DISPLAY.0" "unix$DISPLAY"; do
  status=0
  DISPLAY=$spelling timeout 20 "$CUEBROW_BIN" >"$work/second.log" 2>&1 || status=$?
  [[ $status -eq 0 ]] || fail "a start on $spelling ended with $status: $(cat "$work/second.log")"
done
sleep 1
[[ $(prompters "$DISPLAY") -eq 1 ]] || fail "a second prompter on $DISPLAY"

# 2. The same home on another display: told where Cuebrow runs, ended with a failure.
status=0
DISPLAY=$second_display timeout 20 "$CUEBROW_BIN" >"$work/other.log" 2>&1 || status=$?
[[ $status -ne 0 ]] || fail "a start for the same home on $second_display ended with 0"
grep -q "runs for this home on display $first_display" "$work/other.log" \
  || fail "the start on $second_display did not say where Cuebrow runs: $(cat "$work/other.log")"
[[ $(prompters "$second_display") -eq 0 ]] || fail "a prompter appeared on $second_display"

# 3. A hung instance (stopped) is neither replaced nor taken for one that showed itself.
kill -STOP "$app_pid"
status=0
timeout 30 "$CUEBROW_BIN" >"$work/hung.log" 2>&1 || status=$?
kill -CONT "$app_pid"
[[ $status -ne 0 && $status -ne 124 ]] || fail "a start beside a hung instance ended with $status"
grep -q 'does not answer' "$work/hung.log" || fail "not told that Cuebrow does not answer: $(cat "$work/hung.log")"
[[ -S "$private/display-_${DISPLAY#:}" ]] || fail "the live socket was removed"
status=0
timeout 20 "$CUEBROW_BIN" >"$work/second.log" 2>&1 || status=$?
[[ $status -eq 0 ]] || fail "once it answers again, a second start ended with $status"

# 4. The first one ends: the home is free for the other display.
kill "$app_pid"
wait "$app_pid" || fail "cuebrow did not end cleanly"
app_pid=
DISPLAY=$second_display "$CUEBROW_BIN" >"$work/log2" 2>&1 &
app_pid=$!
waitfor 100 bash -c "[[ \$(DISPLAY=$second_display xdotool search --onlyvisible --name '^Cuebrow\$' 2>/dev/null | wc -l) -ge 1 ]]" \
  || fail "the home was not free for $second_display after the first ended"
kill "$app_pid"
wait "$app_pid" || fail "cuebrow on $second_display did not end cleanly"
app_pid=

# 5. A folder of that name made by another user is never used: the app runs all the same, and
# says that a second start will not find it.
if [[ $(id -u) -eq 0 ]]; then
  rm -rf "$private"
  mkdir -m 777 "$private"
  chown nobody "$private"
  "$CUEBROW_BIN" >"$work/log" 2>&1 &
  app_pid=$!
  waitfor 100 one_prompter || fail "the prompter did not appear beside another user's folder"
  grep -q "is not a folder private to this user" "$work/log" || fail "the foreign folder was not told"
  [[ -z "$(ls -A "$private")" ]] || fail "something was put into another user's folder"
  kill "$app_pid"
  wait "$app_pid" || fail "cuebrow did not end cleanly"
  app_pid=
fi
echo "single-instance: ok"
