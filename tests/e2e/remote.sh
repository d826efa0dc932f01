#!/usr/bin/env bash
# Steering Cuebrow from elsewhere under Xvfb: every command of the command line against the real
# app changes what config.json, the screen or --status says and ends with 0; with nothing
# running each ends with its line and another status, and starts nothing. Hostile clients on the
# socket (a line of megabytes, a silent one, a thousand at once, binary garbage, a load past the
# limit) and --load of a FIFO or a device are refused while the prompter keeps answering, and
# nothing is loaded. The presenter remote's keys reach another focused application while the
# setting is off, and steer Cuebrow instead of it while it is on.
set -euo pipefail
source "$CUEBROW_SOURCE_DIR/scripts/e2e-lib.sh"

start_private_xvfb 1512x982x24
config=$(support_file config.json)
content=$(support_file clipboard-content.md)
socket="$XDG_RUNTIME_DIR/cuebrow-_${DISPLAY#:}"

# Runs one command: its status in $status, standard output in $work/out, its error line in
# $work/err.
cmd() {
  status=0
  timeout 30 "$CUEBROW_BIN" "$@" >"$work/out" 2>"$work/err" || status=$?
  ((status != 124)) || fail "cuebrow $* did not end within 30 s"
}
expect_done() {
  cmd "$@"
  ((status == 0)) || fail "cuebrow $* ended with $status: $(cat "$work/err")"
}
expect_refused() { # $1: status, $2: text of the line, then the command
  local want=$1 text=$2
  shift 2
  cmd "$@"
  ((status == want)) || fail "cuebrow $* ended with $status, not $want: $(cat "$work/err")"
  [[ $(wc -l <"$work/err") -eq 1 ]] || fail "cuebrow $* said more than one line: $(cat "$work/err")"
  grep -qF -- "$text" "$work/err" || fail "cuebrow $* did not say \"$text\": $(cat "$work/err")"
}
state() { # $1: key of the status
  expect_done --status
  node -e 'const v = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"))[process.argv[2]];
    process.stdout.write(String(v))' "$work/out" "$1"
}
state_is() { [[ "$(state "$1")" == "$2" ]]; }
prompter_height() {
  local id
  id=$(app_window prompter) || return 1
  window_geometry "$id" | awk '{ print $4 }'
}
collapsed() { (($(prompter_height) < 100)); }
expanded() { (($(prompter_height) == 256)); }

all_commands=(--toggle --start --stop --faster --slower "--pace 140" --next-section
  --previous-section --top --show --hide --collapse --expand "--follow on" --status)

# 1. Nothing runs: each command says so and ends with 3, starting nothing.
echo "A script to load." >"$work/talk.md"
for command in "${all_commands[@]}" "--load $work/talk.md"; do
  # shellcheck disable=SC2086
  expect_refused 3 "Cuebrow is not running on display $DISPLAY" $command
done
[[ ! -e $socket ]] || fail "a command left a socket behind"
xdotool search --name '^Cuebrow$' >/dev/null 2>&1 && fail "a command started a prompter"

# 2. The real app. Without a speech model following the voice is refused (voice.sh has it
# listening).
past_welcome ', "voiceModelFolder": "/nonexistent/model"'
put_long_script
start_app
wait_for "the prompter did not appear" app_window prompter >/dev/null
wait_for "the command channel did not answer" state_is running false

expect_done --start
setting_is autoScrollEnabled true || fail "--start: config.json says it does not run"
state_is running true || fail "--start: --status says it does not run"
expect_done --start
state_is running true || fail "a second --start stopped it"
expect_done --stop
setting_is autoScrollEnabled false || fail "--stop: config.json says it runs"
expect_done --toggle
state_is running true || fail "--toggle did not start it"
expect_done --toggle
state_is running false || fail "--toggle did not stop it"

expect_done --pace 140
setting_is wordsPerMinute 140 && setting_is paceInWordsPerMinute true || fail "--pace 140: $(cat "$config")"
state_is pace 140 || fail "--pace 140: --status says $(cat "$work/out")"
expect_done --faster
setting_is wordsPerMinute 145 || fail "--faster did not step the pace"
expect_done --slower
expect_done --slower
state_is pace 135 || fail "--slower twice: $(cat "$work/out")"
[[ $(state timeLeft) =~ ^[0-9]+$ ]] || fail "no time left in $(cat "$work/out")"

expect_done --hide
wait_for "--hide: the prompter still shows" not app_window prompter
state_is visible false || fail "--hide: --status says it is visible"
expect_done --show
wait_for "--show: the prompter did not come back" app_window prompter >/dev/null
expect_done --collapse
wait_for "--collapse: the prompter did not collapse" collapsed
state_is collapsed true || fail "--collapse: --status says it is expanded"
expect_done --collapse
expect_done --expand
wait_for "--expand: the prompter did not expand" expanded

printf '# Loaded\n\nFrom a file, ünïcode 🎤.\n' >"$work/talk.md"
expect_done --load "$work/talk.md"
# Stored beside the main thread, as a paste is.
wait_for "--load FILE: the pasted script is not the file's text" cmp -s "$content" "$work/talk.md"
state_is source clipboard || fail "--load: the source is not the clipboard"
printf 'From standard input.\n' | expect_done --load -
stdin_stored() { [[ $(cat "$content") == "From standard input." ]]; }
wait_for "--load -: the pasted script is not standard input's text" stdin_stored

# Sections: without headings there is none to go to; with them, each command glides one to the
# reading line, and --status names it.
for command in --next-section --previous-section; do
  expect_refused 1 "the script has no headings to go to" "$command"
done
for chapter in 1 2 3; do
  printf '# Chapter %s\n\n' "$chapter"
  for line in $(seq 20); do printf 'Line %s of chapter %s, long enough to read aloud.\n\n' "$line" "$chapter"; done
done >"$work/chapters.md"
expect_done --load - <"$work/chapters.md"
chapters_stored() { cmp -s "$content" "$work/chapters.md"; }
wait_for "--load -: the chapters were not stored" chapters_stored
wait_for "the chapters were not shown" state_is section "Chapter 1"
for step in "--next-section:Chapter 2" "--next-section:Chapter 3" "--previous-section:Chapter 2" \
  "--top:Chapter 1"; do
  expect_done "${step%%:*}"
  wait_for "${step%%:*} did not reach ${step#*:}: $(cat "$work/out")" state_is section "${step#*:}"
done
wait_for "--top: the text is not at its start" state_is position 0
loaded=$(cat "$content")
expect_done --follow off
state_is following false || fail "--follow off: --status says it follows"

# 3. Refused requests end with their line and change nothing.
expect_refused 1 "the pace is 60 to 250 words per minute, not 300" --pace 300
expect_refused 2 "--pace takes a whole number" --pace fast
expect_refused 2 "give one command at a time" --start --hide
expect_refused 2 "--follow takes on or off, not \"yes\"" --follow yes
expect_refused 1 "No speech model in /nonexistent/model" --follow on
setting_is followVoice false && state_is following false || fail "a refused --follow on switched it on"
mkfifo "$work/fifo"
expect_refused 1 "Not a regular file" --load "$work/fifo"
expect_refused 1 "Not a regular file" --load /dev/zero
head -c $((8 * 1024 * 1024 + 1)) /dev/zero | tr '\0' 'a' >"$work/large.md"
expect_refused 1 "larger than 8 MiB" --load "$work/large.md"
expect_refused 1 "larger than 8 MiB" --load - </dev/urandom
printf '\xff\xfe oops' >"$work/binary.md"
expect_refused 1 "not UTF-8 text" --load "$work/binary.md"
: >"$work/empty.md"
expect_refused 1 "the script is empty" --load "$work/empty.md"
[[ $(cat "$content") == "$loaded" ]] || fail "a refused load changed the script"
setting_is wordsPerMinute 135 || fail "a refused pace changed it"

# 4. Hostile clients, straight on the socket. Each is refused, and a status is answered while it
# is still connected.
hostile() { # $1: kind; waits until it has connected, then leaves it running
  node "$CUEBROW_SOURCE_DIR/scripts/hostile-client.js" "$socket" "$1" >"$work/hostile-$1.log" 2>&1 &
  pids+=($!)
  hostile_pid=$!
  wait_for "the $1 client did not connect" grep -q connected "$work/hostile-$1.log"
}
for kind in silent slow bigline bigload garbage flood; do
  hostile "$kind"
  expect_done --status
  wait "$hostile_pid" || fail "the $kind client failed: $(cat "$work/hostile-$kind.log")"
  case $kind in
    silent | slow) grep -q "did not come within 2 s" "$work/hostile-$kind.log" ;;
    # A client still writing when it is hung up on may lose the answer; the log has it.
    bigline) log_has "longer than 1024 bytes" ;;
    bigload) log_has "larger than 8 MiB" ;;
    garbage) grep -q "^error " "$work/hostile-$kind.log" ;;
    flood) grep -Eq "^busy [0-9]+ silent [0-9]+$" "$work/hostile-$kind.log" ;;
  esac || fail "the $kind client was not refused: $(tail -1 "$work/hostile-$kind.log")"
  expect_done --status
done
[[ $(cat "$content") == "$loaded" ]] || fail "a hostile client loaded a script"
[[ $(grep -c "Refused a request on the command channel" "$work/log") -le 8 ]] ||
  fail "refusals were logged more than once a kind: $(grep -c "Refused a request" "$work/log")"
[[ -e /proc/$app_pid ]] || fail "the app ended"

# 5. The presenter remote: off, its keys reach the focused application; on, they steer Cuebrow.
start_xev keyboard
focus_xev() {
  xdotool mousemove --sync 300 650
  xdotool windowfocus --sync "$xev_window"
}
presses_of() { grep -A2 '^KeyPress event' "$work/xev.log" | grep -c "keysym $1," || true; }
more_presses_of() { (($(presses_of "$1") > $2)); }
focus_xev
for key in Next:0xff56 Prior:0xff55 b:0x62 period:0x2e; do
  xdotool key "${key%%:*}"
  wait_for "with the setting off, ${key%%:*} did not reach the other application" \
    more_presses_of "${key##*:}" 0
done
setting_is autoScrollEnabled false || fail "with the setting off, a presenter key started auto-scroll"

restart_with_settings '{"presenterRemoteEnabled": true}'
wait_for "the command channel did not answer again" state_is running false
log_has "Failed to take the presenter remote's keys" && fail "the presenter keys were refused"
focus_xev
xdotool key Next
expect_setting autoScrollEnabled true "Page Down at the top did not start auto-scroll"
xdotool key period
expect_setting autoScrollEnabled false "period did not stop auto-scroll"
xdotool key b
expect_setting autoScrollEnabled true "B did not start auto-scroll"
xdotool key Prior period
expect_setting autoScrollEnabled false "period did not stop auto-scroll again"
# A plain key the client does get: everything before it has been handled.
xdotool key x
wait_for "a plain x did not reach the other application" more_presses_of 0x78 0
for key in 0xff56 0xff55 0x62 0x2e; do
  (($(presses_of "$key") == 1)) || fail "with the setting on, keysym $key reached the other application"
done
echo "remote: ok"
