#!/usr/bin/env bash
# The real binary keeps its event log: a run ended by SIGTERM leaves analytics.json holding the
# launch first and the termination last.
set -euo pipefail
source "$CUEBROW_SOURCE_DIR/scripts/e2e-lib.sh"

start_private_xvfb 1512x982x24
export HOME="$work/home"
past_welcome

for run in 1 2; do
  start_app
  wait_for "run $run did not finish launching" log_has environment_snapshot
  status=0
  stop_app TERM || status=$?
  [[ $status -eq 0 ]] || fail "SIGTERM ended cuebrow with status $status"
done

node - "$(support_file analytics.json)" <<'JS' || fail "analytics.json does not hold both runs"
const assert = require("assert");
const events = JSON.parse(require("fs").readFileSync(process.argv[2], "utf8"));
const names = events.map((e) => e.name);
assert.strictEqual(names[0], "app_launch");
assert.strictEqual(names[names.length - 1], "app_terminate");
assert.strictEqual(names.filter((n) => n === "app_launch").length, 2, names.join(","));
assert.strictEqual(names.filter((n) => n === "app_terminate").length, 2, names.join(","));
for (const e of events) {
  assert.match(e.timestamp, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/);
  for (const v of Object.values(e.properties)) assert.strictEqual(typeof v, "string");
}
const sessions = new Set(events.filter((e) => e.name === "app_launch").map((e) => e.properties.session_id));
assert.strictEqual(sessions.size, 2);
JS
echo "analytics: ok"
