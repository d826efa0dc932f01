#!/usr/bin/env bash
# Installs what is missing, builds every test with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs them all: unit, widget, end-to-end and the companion plugin's tests; then the tests
# that start threads of ours once more under ThreadSanitizer. CUEBROW_TEST_TIMEOUT_SCALE (a
# factor, default 1) stretches every wait limit on a slow machine.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh
bash scripts/check-format.sh

jobs=$(nproc)
werror=OFF
[[ "${CI:-}" == "true" ]] && werror=ON

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCUEBROW_WERROR=$werror \
  -DCUEBROW_SANITIZE=address,undefined >/dev/null
cmake --build build-test -j "$jobs"

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Both runs go to the end whatever the other found, so one failure never hides the rest.
failed=()
ctest --test-dir build-test --output-on-failure -j "$jobs" || failed+=("the test suite (build-test)")
# Every test that starts a thread of ours, once more under ThreadSanitizer.
bash scripts/test-tsan.sh || failed+=("the ThreadSanitizer run (build-tsan)")

if ((${#failed[@]} > 0)); then
  printf 'FAILED: %s\n' "${failed[@]}" >&2
  exit 1
fi
