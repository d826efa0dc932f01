#!/usr/bin/env bash
# Sections, the reading line and the countdown from another application under Xvfb:
# Ctrl+Shift+Super+Right / Left glide each heading to the reading line (found on screen by its
# marker), Ctrl+Shift+Super+Home back to the top; the countdown shows before auto-scroll runs;
# with the section keys switched off they reach the other application instead.
set -euo pipefail
source "$CUEBROW_SOURCE_DIR/scripts/e2e-lib.sh"

start_private_xvfb 1512x982x24
past_welcome ', "readingLineShown": true'
for chapter in 1 2 3; do
  echo "# Chapter $chapter"
  echo
  for i in $(seq 1 14); do echo "Line $i of chapter $chapter, long enough to read aloud."; echo; done
done | put_support_file clipboard-content.md
config=$(support_file config.json)
keep() { [[ -z "${CUEBROW_E2E_KEEP:-}" ]] || cp "$1" "$CUEBROW_E2E_KEEP/$2"; }

# The prompter (450 x 256, centred at the top) into $1.
shot() { import -window root "$work/screen.png" && convert "$work/screen.png" -crop 450x256+531+0 +repage "$1"; }
differing_pixels() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
# Two shots one after the other agree (a glide has arrived; taking a shot lasts longer than a frame), and differ from $2 if given: into $1.
settled() {
  shot "$work/s1.png" && shot "$work/s2.png" &&
    (($(differing_pixels "$work/s1.png" "$work/s2.png") == 0)) || return 1
  [[ -z "${2:-}" ]] || (($(differing_pixels "$2" "$work/s2.png") > 300)) || return 1
  cp "$work/s2.png" "$1"
}
# "row ink" for each row of shot $1 in the text's columns (right of the reading line's mark,
# left of the scroll indicator); ink 0 is a row of background.
ink_rows() {
  convert "$1" -crop 380x256+32+0 +repage -colorspace gray -threshold 12% -filter box \
    -resize 1x256! -depth 8 txt:- | sed -n 's/^0,\([0-9]*\): *(\([0-9.]*\).*/\1 \2/p'
}
# The first row with ink from row $2 - 2 on that follows at least 6 rows without: a heading's
# top, below the space its paragraph keeps above it.
first_ink_below() {
  # awk reads to the end: a reader that quits early would fail the pipe.
  ink_rows "$1" | awk -v from="$2" '!found && $1 >= from - 10 {
      if ($2 == 0) blank++; else { if (blank >= 6 && $1 >= from - 2) { print $1; found = 1 } blank = 0 } }'
}
# The reading line's mark: the first row of its yellow at the script's left edge.
mark_row() {
  convert "$1" -crop 6x200+14+44 +repage -depth 8 txt:- |
    sed -n 's/^[0-9]*,\([0-9]*\): *(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1 \2 \3 \4/p' |
    awk '!found && $2 > 100 && $3 > 80 && $4 < 60 { print $1 + 44; found = 1 }'
}
# What the other client was sent.
presses_of() { grep -A2 '^KeyPress event' "$work/xev.log" | grep -c "keysym $1," || true; }
more_presses_than() { (($(presses_of "$1") > $2)); }

start_app
wait_for "the prompter did not appear" app_window prompter >/dev/null
log_has 'Failed to install the global shortcuts Ctrl+Shift+Super+Right/Left/Home' &&
  fail "the section keys were refused"
xev -geometry 400x300+100+500 -event keyboard >"$work/xev.log" 2>&1 &
pids+=($!)
xev_shown() { xdotool search --onlyvisible --name '^Event Tester$' | head -1 | grep .; }
xev_window=$(wait_for "xev did not start" xev_shown)
xdotool mousemove 300 650
xdotool windowfocus --sync "$xev_window"

# 1. The reading line shows, near the top of the text area (which starts 44 rows down).
wait_for "the prompter did not settle" settled "$work/top.png"
keep "$work/top.png" sections-top.png
reading=$(mark_row "$work/top.png")
[[ -n "$reading" ]] || fail "no reading line in the prompter"
((reading > 44 + 10 && reading < 44 + 202 / 3 + 4)) || fail "the reading line is at row $reading"

# 2. Next, next, previous: each time the heading starts just below the reading line, and its
# word "Chapter" is drawn alike at the same place.
heading_top() { # $1: shot, $2: what
  local top
  top=$(first_ink_below "$1" "$reading")
  [[ -n "$top" ]] || fail "$2: no heading at the reading line"
  ((top - reading >= 0 && top - reading <= 16)) ||
    fail "$2: the heading starts at row $top, the reading line is at row $reading"
  echo "$top"
}
chapter_word() { convert "$1" -crop 60x30+30+"$2" +repage "$3"; }

xdotool key ctrl+shift+super+Right
wait_for "Right did not move the text" settled "$work/chapter2.png" "$work/top.png"
keep "$work/chapter2.png" sections-chapter2.png
top2=$(heading_top "$work/chapter2.png" "chapter 2")
xdotool key ctrl+shift+super+Right
wait_for "Right again did not move the text" settled "$work/chapter3.png" "$work/chapter2.png"
keep "$work/chapter3.png" sections-chapter3.png
top3=$(heading_top "$work/chapter3.png" "chapter 3")
((top2 == top3)) || fail "the headings stop at rows $top2 and $top3"
chapter_word "$work/chapter2.png" "$top2" "$work/word2.png"
chapter_word "$work/chapter3.png" "$top3" "$work/word3.png"
(($(differing_pixels "$work/word2.png" "$work/word3.png") < 30)) ||
  fail "\"Chapter\" of chapters 2 and 3 is not drawn alike at the reading line"

xdotool key ctrl+shift+super+Left
wait_for "Left did not move the text" settled "$work/back2.png" "$work/chapter3.png"
(($(differing_pixels "$work/back2.png" "$work/chapter2.png") < 30)) ||
  fail "previous did not bring chapter 2 back where next had put it"
xdotool key ctrl+shift+super+Home
wait_for "Home did not move the text" settled "$work/home.png" "$work/back2.png"
(($(differing_pixels "$work/home.png" "$work/top.png") < 30)) || fail "Home did not go back to the top"
(($(presses_of 0xff53) + $(presses_of 0xff51) + $(presses_of 0xff50) == 0)) ||
  fail "the client received a section key"

# 3. The countdown, then auto-scroll; and the section keys, switched off, reach the client.
restart_with_settings '{"countdownEnabled": true, "sectionShortcutsEnabled": false}'
xdotool mousemove 300 650
xdotool windowfocus --sync "$xev_window"
wait_for "the prompter did not settle again" settled "$work/before.png"
xdotool key ctrl+shift+super+T
# The middle of the text area lights up with the large number before anything moves.
counting() {
  shot "$work/count.png" &&
    (($(differing_pixels "$work/count.png" "$work/before.png") > 800)) &&
    [[ "$(json_value "$config" autoScrollEnabled)" == false ]]
}
wait_for "no countdown showed" counting
keep "$work/count.png" sections-countdown.png
running() { [[ "$(json_value "$config" autoScrollEnabled)" == true ]]; }
wait_for "auto-scroll did not start after the countdown" running
wait_for "the text did not scroll after the countdown" not settled "$work/any.png"

right=$(presses_of 0xff53)
xdotool key ctrl+shift+super+Right
wait_for "switched off, Ctrl+Shift+Super+Right did not reach the client" more_presses_than 0xff53 "$right"
home=$(presses_of 0xff50)
xdotool key ctrl+shift+super+Home
wait_for "switched off, Ctrl+Shift+Super+Home did not reach the client" more_presses_than 0xff50 "$home"
