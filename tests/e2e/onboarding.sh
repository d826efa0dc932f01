#!/usr/bin/env bash
# A first run shows the welcome window instead of the prompter; Return finishes it, the prompter
# appears and the choice is kept, so the next start goes straight to the prompter.
set -euo pipefail
source "$CUEBROW_SOURCE_DIR/scripts/e2e-lib.sh"

start_private_xvfb 1512x982x24
export HOME="$work/home"
mkdir -p "$HOME"
config="$HOME/Library/Application Support/Cuebrow/config.json"

# The prompter is the mapped window that starts at the screen's top edge and is not the welcome
# window; prints its id.
prompter_window() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
    [[ "$(xdotool getwindowname "$id" 2>/dev/null)" == "Welcome to Cuebrow" ]] && continue
    local geometry
    geometry=$(xdotool getwindowgeometry "$id" 2>/dev/null) || continue
    [[ "$geometry" == *"Position: "*",0 "* ]] && { echo "$id"; return 0; }
  done
  return 1
}

wait_for() { # $1: description, rest: command
  local what=$1; shift
  for _ in $(seq 1 200); do "$@" >/dev/null 2>&1 && return 0; sleep 0.05; done
  fail "$what"
}

config_says_done() {
  node -e 'const c=JSON.parse(require("fs").readFileSync(process.argv[1],"utf8"));
           process.exit(c.hasCompletedOnboarding === true ? 0 : 1)' "$config"
}

"$CUEBROW_BIN" >"$work/log" 2>&1 &
app_pid=$!
wait_for "the welcome window did not appear" xdotool search --onlyvisible --name '^Welcome to Cuebrow$'
welcome=$(xdotool search --onlyvisible --name '^Welcome to Cuebrow$' | head -1)
sleep 0.5
prompter_window >/dev/null && fail "the prompter is shown during the onboarding"
config_says_done && fail "the onboarding counts as done before it was"

xdotool windowfocus --sync "$welcome" 2>/dev/null || xdotool windowfocus "$welcome"
xdotool key --window "$welcome" Return
wait_for "Return did not finish the onboarding" config_says_done
wait_for "the prompter did not appear after the onboarding" prompter_window
xdotool search --onlyvisible --name '^Welcome to Cuebrow$' >/dev/null 2>&1 &&
  fail "the welcome window is still shown"
kill -TERM "$app_pid"
wait "$app_pid" || fail "cuebrow did not end cleanly"

"$CUEBROW_BIN" >"$work/log" 2>&1 &
app_pid=$!
wait_for "the second start did not show the prompter" prompter_window
xdotool search --onlyvisible --name '^Welcome to Cuebrow$' >/dev/null 2>&1 &&
  fail "the second start showed the welcome window again"
kill -TERM "$app_pid"
wait "$app_pid" || true
app_pid=
echo "onboarding: ok"
