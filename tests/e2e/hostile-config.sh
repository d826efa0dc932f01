#!/usr/bin/env bash
# The real binary with config.json replaced by what no settings file should be: a pipe, a link
# to /dev/zero, numbers beyond a double, nesting deep enough to overflow the stack. Each start
# prints the load warning, keeps running on the defaults, and quits cleanly. A fresh HOME gets
# its support folder private to the user.
set -euo pipefail
source "$CUEBROW_SOURCE_DIR/scripts/e2e-lib.sh"

start_private_xvfb 1512x982x24

deep() { printf '{"x": '; head -c 100000 /dev/zero | tr '\0' '['; head -c 100000 /dev/zero | tr '\0' ']'; printf ', "hasCompletedOnboarding": true}'; }

for kind in fifo zero huge-number deep; do
  export HOME="$work/home-$kind"
  folder="$HOME/Library/Application Support/Cuebrow"
  mkdir -p "$folder"
  config="$folder/config.json"
  case $kind in
    fifo) mkfifo "$config" ;;
    # A private node of the same device when root may make one: the real /dev/zero is never
    # where a fault in the app could write.
    zero) if mknod "$work/zero" c 1 5 2>/dev/null; then ln -s "$work/zero" "$config"; else ln -s /dev/zero "$config"; fi ;;
    huge-number) echo '{"fontSize": 1e309, "preferredDisplayID": 1e400}' >"$config" ;;
    deep) deep >"$config" ;;
  esac

  "$CUEBROW_BIN" >"$work/log" 2>&1 &
  app_pid=$!
  for _ in $(seq 1 400); do grep -q 'Failed to load config' "$work/log" && break; sleep 0.05; done
  grep -q '⚠️ Failed to load config: ' "$work/log" || fail "$kind: no load warning"
  sleep 1
  kill -0 "$app_pid" 2>/dev/null || fail "$kind: cuebrow stopped by itself"
  kill -TERM "$app_pid"
  status=0
  wait "$app_pid" || status=$?
  app_pid=
  [[ $status -eq 0 ]] || fail "$kind: SIGTERM ended cuebrow with status $status"
  # Whatever it could not read, it has not replaced either.
  case $kind in
    fifo) [[ -p "$config" ]] || fail "fifo: the pipe was replaced" ;;
    zero) [[ -L "$config" && -c "$(readlink "$config")" ]] || fail "zero: the device was replaced" ;;
  esac
done

export HOME="$work/fresh"
mkdir -p "$HOME"
"$CUEBROW_BIN" >"$work/log" 2>&1 &
app_pid=$!
config="$HOME/Library/Application Support/Cuebrow/config.json"
for _ in $(seq 1 400); do [[ -s "$config" ]] && break; sleep 0.05; done
[[ -s "$config" ]] || fail "config.json was not created"
mode=$(stat -c %a "$HOME/Library/Application Support/Cuebrow")
[[ $mode == 700 ]] || fail "the support folder was created with mode $mode"
mode=$(stat -c %a "$config")
[[ $mode == 600 ]] || fail "config.json was created with mode $mode"
kill -TERM "$app_pid"
wait "$app_pid" || true
app_pid=
echo "hostile-config: ok"
