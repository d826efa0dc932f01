#!/usr/bin/env bash
# Hand-edited settings the display cannot hold: with each, the real app starts, shows its
# prompter within the screen, and needs no more than a few times the memory of a default start.
set -euo pipefail
source "$CUEBROW_SOURCE_DIR/scripts/e2e-lib.sh"

screen_width=1512 screen_height=982
start_private_xvfb "${screen_width}x${screen_height}x24"

# Starts the app with the JSON members $1, checks its window, and prints its peak memory in kB.
start_with() {
  export HOME="$work/home-$RANDOM"
  local support="$HOME/Library/Application Support/Cuebrow"
  mkdir -p "$support"
  echo "{\"hasCompletedOnboarding\": true, \"autoScrollEnabled\": false $1}" >"$support/config.json"
  printf '# A title\n\nSome words to read, and **more** of them.\n' >"$support/clipboard-content.md"
  rm -f "$work/shot.png"
  "$CUEBROW_BIN" --screenshot "$work/shot.png" >"$work/log" 2>&1 &
  app_pid=$!
  for _ in $(seq 1 400); do
    [[ -s "$work/shot.png" ]] && break
    kill -0 "$app_pid" 2>/dev/null || fail "($1): the app ended at start"
    sleep 0.05
  done
  [[ -s "$work/shot.png" ]] || fail "($1): the prompter never showed its script"
  local id x y w h
  for _ in $(seq 1 100); do
    id=$(xdotool search --onlyvisible --name '^Cuebrow$' | head -1 || true)
    [[ -n "$id" ]] && break
    sleep 0.05
  done
  [[ -n "$id" ]] || fail "($1): no prompter window is mapped"
  read -r x y w h < <(xwininfo -id "$id" | awk '
    /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')
  ((x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= screen_width && y + h <= screen_height)) ||
    fail "($1): the prompter is at ($x, $y, $w, $h), not within the screen"
  [[ -n "${CUEBROW_E2E_KEEP:-}" ]] && cp "$work/shot.png" "$CUEBROW_E2E_KEEP/hostile-$RANDOM.png"
  awk '/VmHWM/ { print $2 }' "/proc/$app_pid/status"
  kill "$app_pid"
  wait "$app_pid" || true
  app_pid=
}

baseline=$(start_with "")
echo "default start: peak ${baseline} kB"
for members in \
  ', "width": 1e9' ', "width": 1e6' ', "width": -600' ', "width": 1e300' \
  ', "height": 0' ', "height": 1e300' ', "height": -1e300' \
  ', "xOffset": 1e300' ', "xOffset": -1e300' ', "fontSize": 1e6' \
  ', "width": 1e6, "height": 1e6, "fontSize": 1e6, "xOffset": -1e300'; do
  peak=$(start_with "$members")
  ((peak <= 3 * baseline)) ||
    fail "($members): peak memory $peak kB, more than three times the default $baseline kB"
  echo "ok ($members): peak ${peak} kB"
done

echo "placement-hostile: ok"
