#!/usr/bin/env bash
# Hand-edited settings the display cannot hold: with each, the real app starts, shows its
# prompter within the screen, and needs no more than a few times the memory of a default start.
set -euo pipefail
source "$CUEBROW_SOURCE_DIR/scripts/e2e-lib.sh"

screen_width=1512 screen_height=982
start_private_xvfb "${screen_width}x${screen_height}x24"

# The app has written its screenshot, or fails the test when it ended first. $1: what ran.
shown() {
  kill -0 "$app_pid" 2>/dev/null || fail "($1): the app ended at start"
  test -s "$work/shot.png"
}

# Starts the app with the JSON members $1, checks its window, and sets peak to its peak memory
# in kB.
start_with() {
  export HOME="$work/home-$RANDOM"
  past_welcome ", \"autoScrollEnabled\": false $1"
  printf '# A title\n\nSome words to read, and **more** of them.\n' | put_support_file clipboard-content.md
  rm -f "$work/shot.png"
  start_app --screenshot "$work/shot.png"
  wait_for "($1): the prompter never showed its script" shown "$1"
  local id x y w h
  id=$(wait_for "($1): no prompter window is mapped" app_window prompter)
  read -r x y w h < <(window_geometry "$id")
  ((x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= screen_width && y + h <= screen_height)) ||
    fail "($1): the prompter is at ($x, $y, $w, $h), not within the screen"
  [[ -n "${CUEBROW_E2E_KEEP:-}" ]] && cp "$work/shot.png" "$CUEBROW_E2E_KEEP/hostile-$RANDOM.png"
  peak=$(awk '/VmHWM/ { print $2 }' "/proc/$app_pid/status")
  stop_app TERM || true
}

start_with ""
baseline=$peak
echo "default start: peak ${baseline} kB"
for members in \
  ', "width": 1e9' ', "width": 1e6' ', "width": -600' ', "width": 1e300' \
  ', "height": 0' ', "height": 1e300' ', "height": -1e300' \
  ', "xOffset": 1e300' ', "xOffset": -1e300' ', "fontSize": 1e6' \
  ', "width": 1e6, "height": 1e6, "fontSize": 1e6, "xOffset": -1e300'; do
  start_with "$members"
  ((peak <= 3 * baseline)) ||
    fail "($members): peak memory $peak kB, more than three times the default $baseline kB"
  echo "ok ($members): peak ${peak} kB"
done

echo "placement-hostile: ok"
