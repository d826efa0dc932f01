#!/usr/bin/env bash
# The prompter's bottom corners are round on screen, with a compositing manager (translucent
# corners) and without one (a window shape), square while collapsed and round again once
# expanded; its top corners are square against the screen edge.
set -euo pipefail
source "$CUEBROW_SOURCE_DIR/scripts/e2e-lib.sh"

# Default settings on the 1512-wide screen: 450 x 256 at x = 531; no panels, so a 24-point band.
left=531 right=980 bottom=255 middle=756
minimize_x=$((left + 36)) minimize_y=12

# "r,g,b" of one pixel of the screen as it is shown now.
pixel() {
  import -window root "$work/screen.png"
  convert "$work/screen.png" -format \
    "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" info:
}
black=0,0,0

expect_pixels() { # $1: what; then X,Y=COLOUR ...
  local what=$1 point colour actual
  shift
  import -window root "$work/screen.png"
  for point in "$@"; do
    colour=${point#*=}
    point=${point%=*}
    actual=$(convert "$work/screen.png" -format \
      "%[fx:int(255*p{$point}.r)],%[fx:int(255*p{$point}.g)],%[fx:int(255*p{$point}.b)]" info:)
    [[ "$actual" == "$colour" ]] || {
      [[ -n "${CUEBROW_E2E_KEEP:-}" ]] && cp "$work/screen.png" "$CUEBROW_E2E_KEEP/corners-$mode.png"
      fail "$mode, $what: pixel ($point) is $actual, expected $colour"
    }
  done
}

# Waits until pixel $1,$2 has colour $3 (the frame animation takes a moment).
wait_for_pixel() {
  for _ in $(seq 1 100); do
    [[ $(pixel "$1" "$2") == "$3" ]] && return 0
    sleep 0.1
  done
  return 1
}

run_case() { # $1: mode name
  mode=$1
  export HOME="$work/home-$mode"
  mkdir -p "$HOME/Library/Application Support/Cuebrow"
  echo '{"hasCompletedOnboarding": true, "autoScrollEnabled": false}' \
    >"$HOME/Library/Application Support/Cuebrow/config.json"
  rm -f "$work/shot.png"
  "$CUEBROW_BIN" --screenshot "$work/shot.png" >"$work/log" 2>&1 &
  app_pid=$!
  for _ in $(seq 1 200); do [[ -s "$work/shot.png" ]] && break; sleep 0.05; done
  [[ -s "$work/shot.png" ]] || fail "$mode: the prompter never showed"
  wait_for_pixel "$middle" "$bottom" "$black" || fail "$mode: the prompter is not on screen"
  # xcompmgr paints its own background over the root's colour: whatever is outside the window.
  background=$(pixel 10 500)

  expect_pixels "expanded" "$left,0=$black" "$right,0=$black" "$middle,$bottom=$black" \
    "$left,$bottom=$background" "$right,$bottom=$background" "$((left + 5)),$((bottom - 5))=$black"
  # Blended corners have the shades between black and the background along the arc; a window
  # shape has whole pixels, black or background and nothing else.
  shades=$(convert "$work/screen.png" -crop "16x16+$left+$((bottom - 15))" -format '%k' info:)
  if [[ $mode == without* ]]; then
    [[ $shades -eq 2 ]] || fail "$mode: $shades colours in the corner, expected a cut shape"
  else
    [[ $shades -gt 2 ]] || fail "$mode: $shades colours in the corner, expected a blended arc"
  fi

  xdotool mousemove "$minimize_x" "$minimize_y" click 1
  wait_for_pixel "$middle" 40 "$background" || fail "$mode: the prompter did not collapse"
  expect_pixels "collapsed" "$left,23=$black" "$right,23=$black" "$left,24=$background"

  xdotool mousemove "$minimize_x" "$minimize_y" click 1
  wait_for_pixel "$middle" "$bottom" "$black" || fail "$mode: the prompter did not expand"
  # The corners round once the expansion has arrived.
  wait_for_pixel "$left" "$bottom" "$background" || true
  expect_pixels "expanded again" "$left,$bottom=$background" "$right,$bottom=$background" \
    "$middle,$bottom=$black"

  kill "$app_pid"
  wait "$app_pid" || true
  app_pid=
  echo "ok: $mode"
}

# -noreset: the server would forget the background once xsetroot leaves.
start_private_xvfb 1512x982x24 -noreset
xsetroot -solid '#00ff00'

run_case "without a compositor"

xcompmgr >/dev/null 2>&1 &
pids+=($!)
# xcompmgr names the window it owns the compositing selection with after itself, and makes it
# just before it takes the selection.
for _ in $(seq 1 100); do
  xwininfo -root -tree | grep -q '"xcompmgr"' && break
  sleep 0.1
done
xwininfo -root -tree | grep -q '"xcompmgr"' || fail "xcompmgr did not start"
sleep 0.2
run_case "with xcompmgr"

echo "placement-corners: ok"
