#!/usr/bin/env bash
# Installs what is missing, builds every test with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs them all: unit, widget, end-to-end and the companion plugin's tests.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh

jobs=$(nproc)
werror=OFF
[[ "${CI:-}" == "true" ]] && werror=ON

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCUEBROW_WERROR=$werror \
  -DCUEBROW_SANITIZE=address,undefined >/dev/null
cmake --build build-test -j "$jobs"

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# The threads of the display link and the scroll engines, under ThreadSanitizer.
bash scripts/test-tsan.sh

ctest --test-dir build-test --output-on-failure -j "$jobs"
