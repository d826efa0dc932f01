#!/usr/bin/env bash
# Installs what is missing, builds Cuebrow and starts it. Arguments are passed to cuebrow.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target cuebrow

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  source scripts/xvfb-lib.sh
  start_private_xvfb 1512x982x24
  trap 'kill "$XVFB_PID" 2>/dev/null || true' EXIT
  echo "No display found: started a private Xvfb on $DISPLAY (nothing is visible on screen)."
fi

echo "Starting Cuebrow (Ctrl+C to quit)."
build/bin/cuebrow "$@"
