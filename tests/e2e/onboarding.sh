#!/usr/bin/env bash
# A first run shows the welcome window instead of the prompter; Return finishes it, the prompter
# appears and the choice is kept, so the next start goes straight to the prompter.
set -euo pipefail
source "$CUEBROW_SOURCE_DIR/scripts/e2e-lib.sh"

start_private_xvfb 1512x982x24
export HOME="$work/home"
mkdir -p "$HOME"
config=$(support_file config.json)

onboarding_done() { [[ -f "$config" && "$(json_value "$config" hasCompletedOnboarding)" == true ]]; }

start_app
welcome=$(wait_for "the welcome window did not appear" app_window welcome)
# The prompter would have been shown on the same turn as the welcome window, and the server maps
# one client's windows in the order it asked: now it would be there.
app_window prompter >/dev/null && fail "the prompter is shown during the onboarding"
onboarding_done && fail "the onboarding counts as done before it was"

xdotool windowfocus --sync "$welcome" 2>/dev/null || xdotool windowfocus "$welcome"
xdotool key --window "$welcome" Return
wait_for "Return did not finish the onboarding" onboarding_done
wait_for "the prompter did not appear after the onboarding" app_window prompter >/dev/null
wait_for "the welcome window is still shown" not app_window welcome
stop_app TERM || fail "cuebrow did not end cleanly"

start_app
wait_for "the second start did not show the prompter" app_window prompter >/dev/null
app_window welcome >/dev/null && fail "the second start showed the welcome window again"
stop_app TERM || true
echo "onboarding: ok"
