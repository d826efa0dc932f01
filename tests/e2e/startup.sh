#!/usr/bin/env bash
# The real binary with a fresh HOME: creates config.json with the defaults, keeps running, and
# ends like Quit on SIGTERM and SIGINT (termination handlers run, exit status 0).
set -euo pipefail
source "$CUEBROW_SOURCE_DIR/scripts/e2e-lib.sh"

start_private_xvfb 1512x982x24

"$CUEBROW_BIN" --version | grep -Eq '^cuebrow [0-9]+\.[0-9]+\.[0-9]+' || fail "--version"
"$CUEBROW_BIN" --help | grep -q -- '--version' || fail "--help"
"$CUEBROW_BIN" --help-all | grep -q -- '-platform <value>' || fail "--help-all"

for sig in TERM INT; do
  export HOME="$work/home-$sig"
  mkdir -p "$HOME"
  config="$HOME/Library/Application Support/Cuebrow/config.json"
  # Qt's own options are Qt's: the app starts with them as without.
  qt_options=()
  [[ $sig == TERM ]] && qt_options=(-platform xcb -style Fusion)
  "$CUEBROW_BIN" "${qt_options[@]}" >"$work/log" 2>&1 &
  app_pid=$!
  for _ in $(seq 1 200); do [[ -s "$config" ]] && break; sleep 0.05; done
  [[ -s "$config" ]] || fail "config.json was not created"
  sleep 1
  kill -0 "$app_pid" 2>/dev/null || fail "cuebrow stopped by itself"

  node - "$config" <<'JS' || fail "config.json does not hold the defaults"
const assert = require("assert");
const c = JSON.parse(require("fs").readFileSync(process.argv[2], "utf8"));
assert.deepStrictEqual(c.enabledSourceTypes, ["clipboard"]);
assert.strictEqual(c.activeSourceType, "clipboard");
assert.strictEqual(c.scrollRate, "medium");
assert.deepStrictEqual([c.fontSize, c.width, c.height], [16, 450, 256]);
assert.strictEqual(c.hasCompletedOnboarding, false);
for (const absent of ["appleNotesConfig", "obsidianBookmarkData", "preferredDisplayID"])
  assert.ok(!(absent in c), absent);
JS

  kill "-$sig" "$app_pid"
  status=0
  wait "$app_pid" || status=$?
  app_pid=
  [[ $status -eq 0 ]] || fail "SIG$sig ended cuebrow with status $status"
  grep -q 'app_terminate' "$work/log" || fail "SIG$sig skipped the termination handlers"
done
echo "startup: ok"
