#!/usr/bin/env bash
# Following the voice through the cases of a speaker reading (tests/voice/VoiceCases.h): straight
# through at 140 and 200 words per minute, with noise 15 dB below the speech, with a pause of
# 5 s, with an ad-lib sentence, with a sentence skipped, and with a jump back by hand (Ctrl +
# wheel up to the start, the speaker going on from the second sentence). espeak-ng's speech is
# played into the real app through a private sound server, all cases in one run, the text back
# at its start between them (--top). Each case: the text reaches the last word; the lag (the
# word being said against the word placed, every 100 ms of speech) has a median of at most 2
# words; it is never placed more than 3 words ahead of the speaker; it holds in the pause.
#
# The lag is measured in the audio's own clock, not the wall's, so that a slow or busy machine
# judges as a fast one does: the app's voice log says how much audio it had taken when sound
# began after silence and when it heard each reading it placed words from.
set -euo pipefail
source "$CUEBROW_SOURCE_DIR/scripts/e2e-lib.sh"

missing=$(voice_tools_missing) && { echo "SKIP: $missing"; exit 0; }
cases_tool=${CUEBROW_VOICE_CASE:?the voice cases tool (cuebrow_voice_case)}

# Each case's audio, in stretches cut where the hand moves the text, and its word times.
mkdir "$work/cases"
"$cases_tool" script | put_support_file clipboard-content.md
words=$("$cases_tool" script | wc -w)
# CUEBROW_VOICE_CASES: the ids of the cases to run (all by default).
cases=${CUEBROW_VOICE_CASES:-$("$cases_tool" cases)}
for id in $cases; do
  "$cases_tool" write "$id" "$work/cases" || fail "the audio of case $id was not made"
done

start_sound_server
start_private_xvfb 1512x982x24
past_welcome ', "followVoice": true, "voiceInputDevice": "mic"'
export QT_LOGGING_RULES="app.cuebrow.Cuebrow.voice.debug=true"
start_app
wait_for "the prompter did not appear" app_window prompter >/dev/null
wait_for "it did not start listening" log_has "Following your voice"
# Sound reaches the recogniser (the microphone may take a moment after it opens to deliver):
# its clock runs from here on.
"$cases_tool" tick "$work/tick.wav"
tick_taken() { paplay --device=speaker "$work/tick.wav" && log_has "sound after"; }
wait_for "the recogniser did not take the microphone's sound" tick_taken

log_size() { stat -c %s "$work/log"; }
told_since() { tail -c +$(($1 + 1)) "$work/log" | grep -c -- "$2" || true; }
told_since_at_least() { (($(told_since "$1" "$2") > 0)); }
# The last place given (a word reached or a move by hand) since byte $1 of the log.
last_place_since() {
  tail -c +$(($1 + 1)) "$work/log" | grep -oE 'at word [0-9]+ of|reseated before word [0-9]+' |
    tail -1
}
# Since byte $1 of the log, a final reading was heard after the sound that began there and
# $2 seconds more of audio (in the app's clock of the audio taken).
heard_through() {
  tail -c +$(($1 + 1)) "$work/log" | grep -oE '(sound|voice: heard) after [0-9.]+' |
    awk -v more="$2" '/^sound/ && began == "" { began = $3 }
      /heard/ && began != "" && $4 >= began + more { found = 1 }
      END { exit !found }'
}
reseated_at_start_since() { [[ "$(last_place_since "$1")" == "reseated before word 1" ]]; }
# Ctrl + wheel up, one notch at a time, until the follower is reseated at the first word: each
# notch reseats it where the text then stands.
scroll_to_start_by_hand() {
  local before
  xdotool mousemove 756 128
  for _ in $(seq 1 100); do
    before=$(log_size)
    xdotool keydown ctrl click 4 keyup ctrl
    wait_for "Ctrl + wheel did not reseat the follower" \
      told_since_at_least "$before" "reseated before word"
    reseated_at_start_since "$before" && return 0
  done
  fail "a hundred notches of Ctrl + wheel up did not bring the text to its start"
}

summary=()
first=1
for id in $cases; do
  if ((first == 0)); then
    before=$(log_size)
    timeout 30 "$CUEBROW_BIN" --top >/dev/null 2>"$work/top.err" ||
      fail "--top did not run: $(cat "$work/top.err")"
    wait_for "$id: --top did not reseat the follower at the start" reseated_at_start_since "$before"
  fi
  first=0
  offsets=()
  for wav in "$work/cases/$id"-*.wav; do
    if ((${#offsets[@]} > 0)); then
      # A stretch after the first follows a move by hand: once everything said before it has
      # been heard (its last reading final), the text is scrolled back to the start.
      wait_for "$id: the words before the hand move were not all heard" \
        heard_through "${offsets[-1]}" "$(cat "$previous.speech")"
      scroll_to_start_by_hand
    fi
    offsets+=("$(log_size)")
    paplay --device=speaker "$wav" || fail "$id: paplay could not play $wav"
    previous=$wav
  done
  last_word_reached() { told_since_at_least "${offsets[0]}" "at word $words of $words on"; }
  wait_for "$id: the last word was not reached ($(last_place_since "${offsets[0]}"))" \
    last_word_reached
  # Its last reading final too, so that nothing of this case is placed after the next begins.
  wait_for "$id: the last words were not all heard" \
    heard_through "${offsets[-1]}" "$(cat "$previous.speech")"
  result=$("$cases_tool" judge "$work/cases/$id.case" "$work/log" "${offsets[@]}") ||
    fail "$id: the log could not be judged"
  echo "$id: $result"
  summary+=("$id: $result")
  value() { sed -nE "s/.*\\b$1=([^ ]+).*/\\1/p" <<<"$result"; }
  [[ "$(value last_word)" == yes ]] || fail "$id: the last word placed was not the script's last"
  awk -v m="$(value lag_median)" 'BEGIN { exit !(m <= 2) }' ||
    fail "$id: the lag's median is $(value lag_median) words, more than 2"
  (($(value false_jumps) == 0)) ||
    fail "$id: placed more than 3 words ahead of the speaker in $(value false_jumps) samples"
  [[ "$(value pause_held)" == yes ]] || fail "$id: the text moved during the pause"
done
printf '%s\n' "${summary[@]}"
stop_app || true
