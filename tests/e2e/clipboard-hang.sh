#!/usr/bin/env bash
# Stored scripts and the clipboard that cannot be had, under openbox: a 3 GB (sparse)
# clipboard-content.md is refused with a line and kept, and the app starts and ends at once; a
# clipboard owner that hangs does not hang the prompter: the paste arrives when the owner
# answers, or the app says it gave up.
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
past_welcome
stored="$(support_file clipboard-content.md)"
auto_scroll() {
  node -e 'process.stdout.write(String(JSON.parse(require("fs").readFileSync(process.argv[1],
    "utf8")).autoScrollEnabled))' "$(support_file config.json)"
}
prompter_window() {
  local w
  for w in $(xdotool search --onlyvisible --name '^Cuebrow$' 2>/dev/null); do
    xdotool getwindowgeometry "$w" | grep -q 'Geometry: 450x' && { echo "$w"; return 0; }
  done
  return 1
}

# 1. A stored script far beyond the bound: refused and told, kept, and the app answers.
truncate -s 3G "$stored"
"$CUEBROW_BIN" >"$work/log" 2>&1 &
app_pid=$!
waitfor 100 prompter_window >/dev/null || fail "the prompter did not appear with a 3 GB stored script"
waitfor 50 grep -q 'larger than 256 MiB' "$work/log" || fail "the oversized script was not told"
[[ $(stat -c %s "$stored") -eq $((3 * 1024 * 1024 * 1024)) ]] || fail "the stored script was not kept"
rss=$(awk '/VmRSS/ {print $2}' "/proc/$app_pid/status")
[[ $rss -lt $((1024 * 1024)) ]] || fail "the app holds $rss kB after refusing the script"
kill "$app_pid"
for _ in $(seq 1 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "SIGTERM was not answered within 5 s"
wait "$app_pid" || fail "cuebrow did not end cleanly"
rm -f "$stored"

# 2. An owner that hangs (stopped): Ctrl+V does not stop the prompter from answering.
"$CUEBROW_BIN" >"$work/log" 2>&1 &
app_pid=$!
waitfor 100 prompter_window >/dev/null || fail "the prompter did not appear"
prompter=$(prompter_window)
printf 'Pasted after the owner woke' >"$work/clip.txt"
xclip -selection clipboard -quiet -i "$work/clip.txt" >/dev/null 2>&1 &
owner=$!
pids+=("$owner")
waitfor 50 bash -c 'xclip -selection clipboard -o 2>/dev/null | grep -q woke' || fail "xclip does not hold the clipboard"
kill -STOP "$owner"
xdotool mousemove 756 150
xdotool windowfocus "$prompter"
xdotool key ctrl+v
# While the paste waits, a Ctrl + right click still switches auto-scroll at once.
[[ $(auto_scroll) == false ]] || fail "auto-scroll is on at the start"
xdotool keydown ctrl click 3 keyup ctrl
waitfor 30 bash -c '[[ $(node -e "process.stdout.write(String(JSON.parse(require(\"fs\").readFileSync(process.argv[1], \"utf8\")).autoScrollEnabled))" "$0") == true ]]' "$(support_file config.json)" \
  || fail "the prompter did not answer while the clipboard owner hung"
[[ ! -e "$stored" ]] || fail "something was pasted before the owner answered"
kill -CONT "$owner"
waitfor 100 bash -c "[[ \$(cat '$stored' 2>/dev/null) == 'Pasted after the owner woke' ]]" \
  || fail "the paste did not arrive when the owner answered"

# 3. An owner that never answers: the app says it gave up and keeps what it shows.
kill -STOP "$owner"
xdotool windowfocus "$prompter"
xdotool key ctrl+v
waitfor 200 grep -q 'Nothing pasted: the program holding the clipboard did not answer' "$work/log" \
  || fail "the app did not say it gave up on the clipboard"
[[ $(cat "$stored") == 'Pasted after the owner woke' ]] || fail "the stored script changed"
kill -CONT "$owner"

# 4. A long text comes from its owner in pieces (INCR): all of it arrives, byte for byte. The
# woken owner may already have ended on its own after answering.
kill "$owner" 2>/dev/null || true
wait "$owner" 2>/dev/null || true
for i in $(seq 1 40000); do echo "Line $i of a long pasted script, with caf\u00e9 and more words."; done \
  >"$work/long.txt"
xclip -selection clipboard -quiet -i "$work/long.txt" >/dev/null 2>&1 &
pids+=($!)
waitfor 50 bash -c 'xclip -selection clipboard -o 2>/dev/null | head -1 | grep -q "Line 1 "' \
  || fail "xclip does not hold the long text"
xdotool windowfocus "$prompter"
xdotool key ctrl+v
waitfor 200 cmp -s "$stored" "$work/long.txt" || fail "the long paste did not arrive whole"

kill "$app_pid"
wait "$app_pid" || fail "cuebrow did not end cleanly"
app_pid=
echo "clipboard-hang: ok"
