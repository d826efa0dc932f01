#!/usr/bin/env bash
# The prompter's bottom corners are round on screen, with a compositing manager (translucent
# corners) and without one (a window shape), square while collapsed and round again once
# expanded; its top corners are square against the screen edge.
set -euo pipefail
source "$CUEBROW_SOURCE_DIR/scripts/e2e-lib.sh"

# Default settings on the 1512-wide screen: 450 x 256 at x = 531; no panels, so a 24-point band.
left=531 right=980 bottom=255 middle=756
minimize_x=$((left + 36)) minimize_y=12

black=0,0,0

expect_pixels() { # $1: what; then X,Y=COLOUR ...
  local what=$1 point colour actual
  shift
  import -window root "$work/screen.png"
  for point in "$@"; do
    colour=${point#*=}
    point=${point%=*}
    actual=$(convert "$work/screen.png" -format \
      "%[fx:round(255*p{$point}.r)],%[fx:round(255*p{$point}.g)],%[fx:round(255*p{$point}.b)]" info:)
    [[ "$actual" == "$colour" ]] || {
      [[ -n "${CUEBROW_E2E_KEEP:-}" ]] && cp "$work/screen.png" "$CUEBROW_E2E_KEEP/corners-$mode.png"
      fail "$mode, $what: pixel ($point) is $actual, expected $colour"
    }
  done
}

run_case() { # $1: mode name
  mode=$1
  export HOME="$work/home-$mode"
  past_welcome ', "autoScrollEnabled": false'
  rm -f "$work/shot.png"
  start_app --screenshot "$work/shot.png"
  wait_for "$mode: the prompter never showed" test -s "$work/shot.png"
  wait_for "$mode: the prompter is not on screen" pixel_is "$middle" "$bottom" "$black"
  # xcompmgr paints its own background over the root's colour, once there is a window to show:
  # whatever is outside the window.
  background=$(pixel 10 500)
  # The corners are drawn once the expansion has arrived (the frame animates into place).
  wait_for "$mode: the expanded prompter's corners are not round" pixel_is "$left" "$bottom" "$background"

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
  wait_for "$mode: the prompter did not collapse" pixel_is "$middle" 40 "$background"
  expect_pixels "collapsed" "$left,23=$black" "$right,23=$black" "$left,24=$background"

  xdotool mousemove "$minimize_x" "$minimize_y" click 1
  wait_for "$mode: the prompter did not expand" pixel_is "$middle" "$bottom" "$black"
  # The corners round once the expansion has arrived.
  wait_for "$mode: the corners did not round again" pixel_is "$left" "$bottom" "$background"
  expect_pixels "expanded again" "$left,$bottom=$background" "$right,$bottom=$background" \
    "$middle,$bottom=$black"

  stop_app TERM || true
  echo "ok: $mode"
}

start_private_xvfb 1512x982x24
xsetroot -solid '#00ff00'

run_case "without a compositor"

xcompmgr >/dev/null 2>&1 &
pids+=($!)
# The app looks for a compositing manager when it makes its window: before it starts.
wait_for "xcompmgr did not take the compositing selection" selection_owned _NET_WM_CM_S0
run_case "with xcompmgr"

echo "placement-corners: ok"
