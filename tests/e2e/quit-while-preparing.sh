#!/usr/bin/env bash
# A huge script is still being prepared when the user quits: SIGTERM ends Cuebrow at once with
# status 0, its usage log written, and the next start comes up normally.
set -euo pipefail
source "$CUEBROW_SOURCE_DIR/scripts/e2e-lib.sh"

start_private_xvfb 1512x982x24
export HOME="$work/home"
past_welcome
# A million lines (about 50 MB): rendering alone takes many seconds and cannot be interrupted.
awk 'BEGIN { for (i = 0; i < 1000000; i++) print "A line of the script with **bold** and `code` words." }' |
  put_support_file clipboard-content.md

start_app --screenshot "$work/shot.png"
wait_for "cuebrow did not finish launching" log_has environment_snapshot
# The prompter is up and its script is being prepared: no picture of it yet.
wait_for "the prompter did not show" app_window prompter >/dev/null
[[ ! -e "$work/shot.png" ]] || fail "the huge script was ready before the quit; the test proves nothing"
started=$(date +%s%N)
status=0
stop_app TERM || status=$?
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
[[ $status -eq 0 ]] || fail "SIGTERM ended cuebrow with status $status"
# Without the early exit this takes minutes.
((elapsed_ms < e2e_wait_seconds * 1000)) || fail "quitting took ${elapsed_ms} ms"
grep -q '"app_terminate"' "$(support_file analytics.json)" || fail "the usage log misses the termination"

echo '# Short' | put_support_file clipboard-content.md
start_app --screenshot "$work/next.png"
wait_for "the next start did not show its script" test -s "$work/next.png"
stop_app TERM || fail "the next start did not end cleanly"
echo "quit-while-preparing: ok (${elapsed_ms} ms)"
