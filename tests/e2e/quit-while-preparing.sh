#!/usr/bin/env bash
# A huge script is still being prepared when the user quits: SIGTERM ends Cuebrow at once with
# status 0, its usage log written, and the next start comes up normally.
set -euo pipefail
source "$CUEBROW_SOURCE_DIR/scripts/e2e-lib.sh"

start_private_xvfb 1512x982x24
export HOME="$work/home"
support_past_welcome
# A million lines (about 50 MB): rendering alone takes many seconds and cannot be interrupted.
awk 'BEGIN { for (i = 0; i < 1000000; i++) print "A line of the script with **bold** and `code` words." }' \
  >"$support/clipboard-content.md"

"$CUEBROW_BIN" >"$work/log" 2>&1 &
app_pid=$!
for _ in $(seq 1 200); do grep -q 'environment_snapshot' "$work/log" && break; sleep 0.05; done
grep -q 'environment_snapshot' "$work/log" || fail "cuebrow did not finish launching"
sleep 1
started=$(date +%s%N)
kill -TERM "$app_pid"
status=0
wait "$app_pid" || status=$?
app_pid=
elapsed_ms=$(( ($(date +%s%N) - started) / 1000000 ))
[[ $status -eq 0 ]] || fail "SIGTERM ended cuebrow with status $status"
# Generous for a loaded machine; without the early exit this takes minutes.
(( elapsed_ms < 15000 )) || fail "quitting took ${elapsed_ms} ms"
grep -q '"app_terminate"' "$support/analytics.json" || fail "the usage log misses the termination"

echo '# Short' >"$support/clipboard-content.md"
"$CUEBROW_BIN" >"$work/log" 2>&1 &
app_pid=$!
for _ in $(seq 1 200); do grep -q 'environment_snapshot' "$work/log" && break; sleep 0.05; done
grep -q 'environment_snapshot' "$work/log" || fail "the next start did not come up"
kill -TERM "$app_pid"
wait "$app_pid" || fail "the next start did not end cleanly"
app_pid=
echo "quit-while-preparing: ok (${elapsed_ms} ms)"
