#!/usr/bin/env bash
# Stored scripts and the clipboard that cannot be had, under openbox: a 3 GB (sparse)
# clipboard-content.md is refused with a line and kept, and the app starts and ends on SIGTERM; a
# clipboard owner that hangs does not hang the prompter: the paste arrives when the owner
# answers, or the app says it gave up.
set -euo pipefail
source "$CUEBROW_SOURCE_DIR/scripts/e2e-lib.sh"

start_private_xvfb 1512x982x24
start_window_manager
past_welcome
stored="$(support_file clipboard-content.md)"
pasted() { [[ "$(cat "$stored" 2>/dev/null)" == "$1" ]]; }

# 1. A stored script far beyond the bound: refused and told, kept, and the app answers.
truncate -s 3G "$stored"
start_app
wait_for "the prompter did not appear with a 3 GB stored script" app_window prompter >/dev/null
wait_for "the oversized script was not told" log_has 'larger than 256 MiB'
[[ $(stat -c %s "$stored") -eq $((3 * 1024 * 1024 * 1024)) ]] || fail "the stored script was not kept"
rss=$(awk '/VmRSS/ {print $2}' "/proc/$app_pid/status")
[[ $rss -lt $((1024 * 1024)) ]] || fail "the app holds $rss kB after refusing the script"
stop_app || fail "cuebrow did not end cleanly after SIGTERM"
rm -f "$stored"

# 2. An owner that hangs (stopped): Ctrl+V does not stop the prompter from answering.
start_app
prompter=$(wait_for "the prompter did not appear" app_window prompter)
printf 'Pasted after the owner woke' >"$work/clip.txt"
xclip -selection clipboard -quiet -i "$work/clip.txt" >/dev/null 2>&1 &
owner=$!
pids+=("$owner")
holds() { [[ "$(xclip -selection clipboard -o 2>/dev/null | head -c 100)" == *"$1"* ]]; }
wait_for "xclip does not hold the clipboard" holds woke
kill -STOP "$owner"
xdotool mousemove --sync 756 150
xdotool windowfocus --sync "$prompter"
xdotool key ctrl+v
# While the paste waits, a Ctrl + right click still switches auto-scroll at once.
setting_is autoScrollEnabled false || fail "auto-scroll is on at the start"
xdotool keydown ctrl click 3 keyup ctrl
expect_setting autoScrollEnabled true "while the clipboard owner hung, Ctrl + right click"
[[ ! -e "$stored" ]] || fail "something was pasted before the owner answered"
kill -CONT "$owner"
wait_for "the paste did not arrive when the owner answered" pasted 'Pasted after the owner woke'

# 3. An owner that never answers: the app says it gave up and keeps what it shows.
kill -STOP "$owner"
xdotool windowfocus --sync "$prompter"
xdotool key ctrl+v
wait_for "the app did not say it gave up on the clipboard" \
  log_has 'Nothing pasted: the program holding the clipboard did not answer'
pasted 'Pasted after the owner woke' || fail "the stored script changed"
kill -CONT "$owner"

# 4. A long text comes from its owner in pieces (INCR): all of it arrives, byte for byte. The
# woken owner may already have ended on its own after answering.
kill "$owner" 2>/dev/null || true
wait "$owner" 2>/dev/null || true
for i in $(seq 1 40000); do echo "Line $i of a long pasted script, with caf\u00e9 and more words."; done \
  >"$work/long.txt"
xclip -selection clipboard -quiet -i "$work/long.txt" >/dev/null 2>&1 &
pids+=($!)
wait_for "xclip does not hold the long text" holds "Line 1 "
xdotool windowfocus --sync "$prompter"
xdotool key ctrl+v
wait_for "the long paste did not arrive whole" cmp -s "$stored" "$work/long.txt"

stop_app || fail "cuebrow did not end cleanly"
echo "clipboard-hang: ok"
