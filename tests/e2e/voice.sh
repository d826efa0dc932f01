#!/usr/bin/env bash
# Following the voice with no real microphone: a private PulseAudio server (its own runtime
# folder) with a null sink, whose monitor a remap source offers as the microphone "mic", fed
# with espeak-ng speech of the script by paplay. The prompter follows the speech to the last
# word and holds while nothing is said; without a speech model it says so in one line, and the
# microphone button shows it, as it does when the microphone goes away. (Lag and false jumps
# against known word times: voice-cases.sh.)
set -euo pipefail
source "$CUEBROW_SOURCE_DIR/scripts/e2e-lib.sh"

missing=$(voice_tools_missing) && { echo "SKIP: $missing"; exit 0; }
start_sound_server

start_private_xvfb 1512x982x24
# Short sentences a speaker might open a talk with; 40 words.
script="Welcome to the show. Today we talk about the weather in the mountains. \
In spring the snow melts and the rivers run high. Summer brings long days and sudden storms. \
Thank you for listening."
words=$(wc -w <<<"$script")
printf '%s\n' "$script" | put_support_file clipboard-content.md
past_welcome ', "followVoice": true, "voiceInputDevice": "mic"'
export QT_LOGGING_RULES="app.cuebrow.Cuebrow.voice.debug=true"

# Runs one command of the command line: its status in $status, its output in $work/out and
# $work/err.
cmd() {
  status=0
  timeout 30 "$CUEBROW_BIN" "$@" >"$work/out" 2>"$work/err" || status=$?
}
following_is() {
  cmd --status
  ((status == 0)) && grep -qF "\"following\":$1" "$work/out"
}
listened() { grep -c "Following your voice" "$work/log" || true; }
listened_more_than() { (($(listened) > $1)); }

keep() { [[ -n "${CUEBROW_E2E_KEEP:-}" ]] && import -window root "$CUEBROW_E2E_KEEP/$1" || true; }

# 1. Listening: the first half read, then 5 s of silence, then the rest.
start_app
wait_for "the prompter did not appear" app_window prompter >/dev/null
wait_for "it did not start listening" log_has "Following your voice"
keep voice-listening.png
first="Welcome to the show. Today we talk about the weather in the mountains."
second="In spring the snow melts and the rivers run high. Summer brings long days and sudden \
storms. Thank you for listening."
first_words=$(wc -w <<<"$first")
espeak-ng -v en-us -s 160 -w "$work/first.wav" "$first"
espeak-ng -v en-us -s 160 -w "$work/second.wav" "$second"
sox_free_silence() { # $1: seconds, $2: file (16-bit mono 16 kHz)
  node -e 'const n = Math.round(16000 * +process.argv[1]); const b = Buffer.alloc(44 + 2 * n);
    b.write("RIFF", 0); b.writeUInt32LE(36 + 2 * n, 4); b.write("WAVEfmt ", 8);
    b.writeUInt32LE(16, 16); b.writeUInt16LE(1, 20); b.writeUInt16LE(1, 22);
    b.writeUInt32LE(16000, 24); b.writeUInt32LE(32000, 28); b.writeUInt16LE(2, 32);
    b.writeUInt16LE(16, 34); b.write("data", 36); b.writeUInt32LE(2 * n, 40);
    require("fs").writeFileSync(process.argv[2], b)' "$1" "$2"
}
sox_free_silence 5 "$work/pause.wav"
placed_word() { grep -o 'at word [0-9]* of' "$work/log" | tail -1 | awk '{print $3}'; }
placed_at_least() { local n; n=$(placed_word); [[ -n "$n" ]] && ((n >= $1)); }

utterances() { grep -c 'voice: heard after' "$work/log" || true; }
more_utterances_than() { (($(utterances) > $1)); }
before=$(utterances)
paplay --device=speaker "$work/first.wav"
# The silence after the first half ends the utterance: its words are all placed then.
wait_for "the first half was not heard to its end" more_utterances_than "$before"
held=$(placed_word)
[[ -n "$held" ]] && ((held > first_words / 2 && held <= first_words)) ||
  fail "after the first half the text is at word ${held:-none} of its $first_words"
paplay --device=speaker "$work/pause.wav"
# Five seconds of silence: the text holds.
[[ "$(placed_word)" == "$held" ]] ||
  fail "the text moved during the pause: from word $held to $(placed_word)"
paplay --device=speaker "$work/second.wav"
wait_for "the last word was not reached (at word $(placed_word) of $words)" placed_at_least "$words"
keep voice-followed.png
# From the command line: off closes the microphone, on listens again.
cmd --follow off
((status == 0)) || fail "--follow off ended with $status: $(cat "$work/err")"
wait_for "--follow off did not stop listening" log_has "Not following your voice"
expect_setting followVoice false "--follow off"
following_is false || fail "--follow off: --status says $(cat "$work/out")"
before=$(listened)
cmd --follow on
((status == 0)) || fail "--follow on ended with $status: $(cat "$work/err")"
wait_for "--follow on did not listen again" listened_more_than "$before"
following_is true || fail "--follow on: --status says $(cat "$work/out")"
stop_app || true

# 2. The microphone goes away while listening: one line, and the button says so.
past_welcome ', "followVoice": true, "voiceInputDevice": "mic"'
start_app
wait_for "the prompter did not appear again" app_window prompter >/dev/null
wait_for "it did not listen again" log_has "Following your voice"
remap=$(pactl list short modules | awk '$2 == "module-remap-source" { print $1 }')
pactl unload-module "$remap"
wait_for "the lost microphone was not told" log_has "is gone"
log_has "Not following your voice" || fail "it still follows without its microphone"
keep voice-mic-gone.png
stop_app || true
pactl load-module module-remap-source source_name=mic master=speaker.monitor >/dev/null

# 3. No model where the settings point: one line in the output and along the script.
past_welcome ', "followVoice": true, "voiceInputDevice": "mic", "voiceModelFolder": "/nonexistent/model"'
start_app
wait_for "the prompter did not appear again" app_window prompter >/dev/null
wait_for "the missing model was not told" log_has "No speech model in /nonexistent/model"
log_has "Following your voice" && fail "it listened without a model"
cmd --follow on
((status == 1)) && grep -qF "No speech model in /nonexistent/model" "$work/err" ||
  fail "--follow on without a model ended with $status: $(cat "$work/err")"
keep voice-no-model.png
stop_app || true
