#!/usr/bin/env bash
# The real app under Xvfb: the prompter's gear button opens the settings window below the
# prompter, moving the width slider with the keyboard is saved and resizes the prompter, and
# Escape closes an open pop-up list before the window.
set -euo pipefail
source "$CUEBROW_SOURCE_DIR/scripts/e2e-lib.sh"

start_private_xvfb 1512x982x24

export HOME="$work/home"
support="$HOME/Library/Application Support/Cuebrow"
config="$support/config.json"
mkdir -p "$support"
echo "# Talk" >"$support/clipboard-content.md"
cat >"$config" <<JSON
{"hasCompletedOnboarding": true, "width": 450, "height": 256}
JSON
"$CUEBROW_BIN" --screenshot "$work/first.png" >"$work/log" 2>&1 &
app_pid=$!
for _ in $(seq 1 200); do [[ -s "$work/first.png" ]] && break; sleep 0.05; done
[[ -s "$work/first.png" ]] || fail "the prompter did not show"

# The window's geometry as "x y width height" (xwininfo's absolute position and size).
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
    /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}'
}
wait_for() { # $1: seconds, then a command that must succeed
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do ((SECONDS < deadline)) || return 1; sleep 0.1; done
}

prompter=$(xdotool search --onlyvisible --class cuebrow | head -1)
[[ -n "$prompter" ]] || fail "no prompter window"
read -r px py pw ph < <(geometry "$prompter")
[[ "$pw" == 450 ]] || fail "prompter is $pw wide before the change"

# The gear button sits on the prompter's top row: 48 + 10 from its left edge, 12 down.
xdotool mousemove $((px + 58)) $((py + 12)) click 1
settings_window() { xdotool search --onlyvisible --name '^Settings$' | head -1; }
wait_for 20 test -n "$(settings_window)" || fail "the gear button opened no Settings window"
win=$(settings_window)
read -r sx sy sw sh < <(geometry "$win")
# Below the prompter's expanded area (256 high at the top of the screen), centred on it.
[[ "$sy" -ge 256 ]] || fail "the settings window's top is at $sy, over the prompter"
centre=$((sx + sw / 2))
((centre >= 746 && centre <= 766)) || fail "the settings window is not centred ($centre)"
import -window root "$work/open.png"
# Dark: the window's background is (42, 42, 44) just inside its top-left corner.
corner=$(convert "$work/open.png" -format "%[pixel:p{$((sx + 4)),$((sy + 4))}]" info:)
[[ "$corner" == "srgb(42,42,44)" ]] || fail "the settings window is not dark ($corner)"
[[ -n "${CUEBROW_E2E_KEEP:-}" ]] && cp "$work/open.png" "$CUEBROW_E2E_KEEP/settings-open.png"

# Keyboard only. Focus starts at the top of the column, on the Obsidian switch (the clipboard
# switch is locked); three Tabs pass the source and screen pop-ups to the width slider.
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
sleep 0.3
xdotool key --window "$win" --delay 50 Tab Tab Tab
xdotool key --window "$win" --delay 50 Right Right Right Right Right Right Right Right Right Right
width_saved() { grep -Eq '"width" *: *460' "$config"; }
wait_for 20 width_saved || fail "config.json did not take the new width: $(grep width "$config")"
grep -Eq '"height" *: *256' "$config" || fail "the keys changed the height: $(grep height "$config")"
new_width=$(grep -Eo '"width" *: *[0-9.]+' "$config" | grep -Eo '[0-9.]+$')
prompter_width() { read -r _ _ w _ < <(geometry "$prompter"); [[ "$w" == "${new_width%.*}" ]]; }
wait_for 20 prompter_width || fail "the prompter is not $new_width wide on screen"
[[ -n "${CUEBROW_E2E_KEEP:-}" ]] && import -window root "$CUEBROW_E2E_KEEP/settings-wider.png"

# Escape with the screen pop-up's list open closes the list and leaves the window; the next
# Escape closes the window.
windows() { xdotool search --onlyvisible --class cuebrow | wc -l; }
before=$(windows)
xdotool key --window "$win" --delay 50 shift+Tab space
list_open() { (($(windows) > before)); }
wait_for 20 list_open || fail "Space on the screen pop-up opened no list"
xdotool key --delay 50 Escape
list_closed() { (($(windows) <= before)); }
wait_for 20 list_closed || fail "Escape left the list open"
[[ -n "$(settings_window)" ]] || fail "Escape with the list open closed the settings window"
xdotool key --delay 50 Escape
settings_closed() { [[ -z "$(settings_window)" ]]; }
wait_for 20 settings_closed || fail "Escape did not close the settings window"
echo "settings: ok"
