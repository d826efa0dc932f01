# Shared by the end-to-end tests in tests/e2e: a private work folder, the clean-up at exit and
# fail(). Source it after `set -euo pipefail`; a test sets app_pid for the app it runs and adds
# every other program it starts to pids.
: "${CUEBROW_BIN:?}" "${CUEBROW_SOURCE_DIR:?}"
source "$CUEBROW_SOURCE_DIR/scripts/xvfb-lib.sh"

work=$(mktemp -d)
pids=()
e2e_cleanup() {
  # Ended and waited for before the folder goes, so that nothing is still writing into it.
  local pid
  for pid in ${app_pid:-} "${pids[@]}"; do
    kill -9 "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  done
  [[ -n "${XVFB_PID:-}" ]] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$work" 2>/dev/null || true
}
trap e2e_cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [[ -f "$work/log" ]] && tail -40 "$work/log" >&2
  exit 1
}

# Cuebrow's support folder in $HOME, made past the first-run window so that the prompter is what
# starts; `support` names it.
support_past_welcome() {
  support="$HOME/Library/Application Support/Cuebrow"
  mkdir -p "$support"
  echo '{"hasCompletedOnboarding": true}' >"$support/config.json"
}
