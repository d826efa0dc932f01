#!/usr/bin/env bash
# The real app under Xvfb: the prompter's gear button opens the settings window below the
# prompter, moving the width slider with the keyboard is saved and resizes the prompter, and
# Escape closes an open pop-up list before the window.
set -euo pipefail
source "$CUEBROW_SOURCE_DIR/scripts/e2e-lib.sh"

# Tall enough for the whole settings window below a 256-point prompter (on a 982-point screen
# it no longer fits there and goes beside the prompter, which other tests show).
start_private_xvfb 1512x1080x24

export HOME="$work/home"
config=$(support_file config.json)
echo "# Talk" | put_support_file clipboard-content.md
past_welcome ', "width": 450, "height": 256'
start_app --screenshot "$work/first.png"
wait_for "the prompter did not show" test -s "$work/first.png"

prompter=$(wait_for "no prompter window" app_window prompter)
read -r px py pw ph < <(window_geometry "$prompter")
[[ "$pw" == 450 ]] || fail "prompter is $pw wide before the change"

# The gear button sits on the prompter's top row: 48 + 10 from its left edge, 12 down.
xdotool mousemove $((px + 58)) $((py + 12)) click 1
win=$(wait_for "the gear button opened no Settings window" app_window settings)
read -r sx sy sw sh < <(window_geometry "$win")
# Below the prompter's expanded area (256 high at the top of the screen), centred on it.
[[ "$sy" -ge 256 ]] || fail "the settings window's top is at $sy, over the prompter"
centre=$((sx + sw / 2))
((centre >= 746 && centre <= 766)) || fail "the settings window is not centred ($centre)"
# Dark: the window's background is (42, 42, 44) just inside its top-left corner, once painted.
wait_for "the settings window is not dark" pixel_is $((sx + 4)) $((sy + 4)) 42,42,44
[[ -n "${CUEBROW_E2E_KEEP:-}" ]] && import -window root "$CUEBROW_E2E_KEEP/settings-open.png"

# Keyboard only. Focus starts at the top of the column, on the Obsidian switch (the clipboard
# switch is locked); three Tabs pass the source and screen pop-ups to the width slider.
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
xdotool key --window "$win" --delay 50 Tab Tab Tab
xdotool key --window "$win" --delay 50 Right Right Right Right Right Right Right Right Right Right
width_saved() { grep -Eq '"width" *: *460' "$config"; }
wait_for "config.json did not take the new width" width_saved
grep -Eq '"height" *: *256' "$config" || fail "the keys changed the height: $(grep height "$config")"
new_width=$(grep -Eo '"width" *: *[0-9.]+' "$config" | grep -Eo '[0-9.]+$')
prompter_width() { read -r _ _ w _ < <(window_geometry "$prompter"); [[ "$w" == "${new_width%.*}" ]]; }
wait_for "the prompter is not $new_width wide on screen" prompter_width
[[ -n "${CUEBROW_E2E_KEEP:-}" ]] && import -window root "$CUEBROW_E2E_KEEP/settings-wider.png"

# Escape with the screen pop-up's list open closes the list and leaves the window; the next
# Escape closes the window.
xdotool key --window "$win" --delay 50 shift+Tab space
wait_for "Space on the screen pop-up opened no list" app_window popup >/dev/null
xdotool key --delay 50 Escape
wait_for "Escape left the list open" not app_window popup
app_window settings >/dev/null || fail "Escape with the list open closed the settings window"
# Still open, it still takes keys: Space opens the list again.
xdotool key space
wait_for "after Escape closed the list, Space opened it no more" app_window popup >/dev/null
xdotool key --delay 50 Escape
wait_for "Escape left the list open the second time" not app_window popup
xdotool key --delay 50 Escape
wait_for "Escape did not close the settings window" not app_window settings
echo "settings: ok"
