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
  config=$(support_file config.json)
  mkdir -p "$(dirname "$config")"
  case $kind in
    fifo) mkfifo "$config" ;;
    # A private node of the same device when root may make one: the real /dev/zero is never
    # where a fault in the app could write.
    zero) if mknod "$work/zero" c 1 5 2>/dev/null; then ln -s "$work/zero" "$config"; else ln -s /dev/zero "$config"; fi ;;
    huge-number) echo '{"fontSize": 1e309, "preferredDisplayID": 1e400}' >"$config" ;;
    deep) deep >"$config" ;;
  esac

  start_app
  wait_for "$kind: no load warning" log_has '⚠️ Failed to load config: '
  # Running on the defaults, it is a first run: the welcome window shows.
  wait_for "$kind: no welcome window after the warning" app_window welcome >/dev/null
  kill -0 "$app_pid" 2>/dev/null || fail "$kind: cuebrow stopped by itself"
  status=0
  stop_app TERM || status=$?
  [[ $status -eq 0 ]] || fail "$kind: SIGTERM ended cuebrow with status $status"
  # Whatever it could not read, it has not replaced either.
  case $kind in
    fifo) [[ -p "$config" ]] || fail "fifo: the pipe was replaced" ;;
    zero) [[ -L "$config" && -c "$(readlink "$config")" ]] || fail "zero: the device was replaced" ;;
  esac
done

export HOME="$work/fresh"
mkdir -p "$HOME"
config=$(support_file config.json)
start_app
wait_for "config.json was not created" test -s "$config"
mode=$(stat -c %a "$(dirname "$config")")
[[ $mode == 700 ]] || fail "the support folder was created with mode $mode"
mode=$(stat -c %a "$config")
[[ $mode == 600 ]] || fail "config.json was created with mode $mode"
stop_app TERM || true
echo "hostile-config: ok"
