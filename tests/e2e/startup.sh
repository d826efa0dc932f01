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
  config=$(support_file config.json)
  # Qt's own options are Qt's: the app starts with them as without.
  qt_options=()
  [[ $sig == TERM ]] && qt_options=(-platform xcb -style Fusion)
  start_app "${qt_options[@]}"
  wait_for "config.json was not created" test -s "$config"
  # Launching goes on to the first-run window.
  wait_for "no welcome window" app_window welcome >/dev/null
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

  status=0
  stop_app "$sig" || status=$?
  [[ $status -eq 0 ]] || fail "SIG$sig ended cuebrow with status $status"
  log_has app_terminate || fail "SIG$sig skipped the termination handlers"
done
echo "startup: ok"
