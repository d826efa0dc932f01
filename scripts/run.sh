#!/usr/bin/env bash
# Installs what is missing, builds Cuebrow and starts it. Arguments are passed to cuebrow.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target cuebrow

args=("$@")
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  source scripts/xvfb-lib.sh
  start_private_xvfb 1512x982x24
  trap 'kill "$XVFB_PID" 2>/dev/null || true' EXIT
  picture="$root/cuebrow-screenshot.png"
  rm -f "$picture"
  args+=(--screenshot "$picture")
  echo "No display found: started a private Xvfb on $DISPLAY, where nothing can be seen."
  echo "A picture of the prompter (on a first run: of the welcome window) will be written to $picture once it shows."
fi

echo "Starting Cuebrow (Ctrl+C to quit)."
status=0
build/bin/cuebrow "${args[@]}" || status=$?
exit "$status"
