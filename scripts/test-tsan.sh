#!/usr/bin/env bash
# Builds the test executables that run threads with ThreadSanitizer, in build-tsan, and runs
# their thread tests: the display link, the scroll engines driven by it, and the prompter's
# script preparation on its own thread.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCUEBROW_SANITIZE=thread \
  -DCUEBROW_BUILD_BENCH=OFF -DCUEBROW_BUILD_FUZZ=OFF >/dev/null
cmake --build build-tsan -j "$(nproc)" --target cuebrow_platform_tests cuebrow_core_tests \
  cuebrow_ui_tests

# tsan.supp explains its entries: Qt's own locking, which TSan cannot see. The first matches a
# frame of the earlier access, and the display link's thread lives as long as the link: with the
# default history its early accesses are forgotten and the report comes without that frame.
export TSAN_OPTIONS="halt_on_error=1 history_size=7 suppressions=$root/scripts/tsan.supp ${TSAN_OPTIONS:-}"
build-tsan/bin/cuebrow_platform_tests --gtest_filter='DisplayLink*'
build-tsan/bin/cuebrow_core_tests --gtest_filter='*DisplayLinkScroller*:*TimerScroller*'
QT_QPA_PLATFORM=offscreen build-tsan/bin/cuebrow_ui_tests --gtest_filter='PrompterContent*:ScriptPreparer*'
