#!/usr/bin/env bash
# Builds the test executables with ThreadSanitizer, in build-tsan, and runs every test that starts
# a thread of ours: the display link and the scroll engines it drives, the note sources' reads
# on the thread pool (Obsidian, Apple Notes), the store of a paste and the source manager's
# counting thread, the prompter's script preparation, the usage recorder fed from the counting
# thread, following the voice (the script prepared on the pool, the recogniser's decoding thread
# fed with espeak-ng's speech), and the whole app in the shell, wiring and remote-control tests.
# Left to the main run: tests that only fork a child; espeak-ng's own pronunciations, which start
# no thread of ours; the settings and welcome windows, whose own tests (and the remote control's
# while the welcome window is open) start no thread of ours (their note listing is the Apple Notes
# source's, tested here) while showing them starts Qt's pooled threads, which hand memory to each
# other under locks TSan cannot see. No test here starts a process from Qt on a thread that hands
# memory over afterwards: Qt 6.4 starts one with vfork semantics, its child running on the
# starting thread's ThreadSanitizer state, after which TSan loses the order of that thread's
# hand-overs. So the following tests pronounce from a table of their own, the wiring tests'
# dictionaries hold every word of their scripts, and the recogniser's speech is made by espeak-ng
# started with fork() and exec.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCUEBROW_SANITIZE=thread \
  -DCUEBROW_BUILD_BENCH=OFF -DCUEBROW_BUILD_FUZZ=OFF >/dev/null
cmake --build build-tsan -j "$(nproc)" --target cuebrow_platform_tests cuebrow_core_tests \
  cuebrow_ui_tests cuebrow_voice_tests cuebrow_resources

# tsan.supp explains its entries: Qt's own locking, which TSan cannot see. The first matches a
# frame of the earlier access, and the display link's thread lives as long as the link: with the
# default history its early accesses are forgotten and the report comes without that frame.
# QProcess forks and execs at once (osascript's and node's stand-ins): die_after_fork=0 keeps
# TSan from taking that for a child that goes on running threads.
export TSAN_OPTIONS="halt_on_error=1 die_after_fork=0 history_size=7 suppressions=$root/scripts/tsan.supp ${TSAN_OPTIONS:-}"
export CUEBROW_TEST_BINARY_DIR="$root/build-tsan"
build-tsan/bin/cuebrow_platform_tests --gtest_filter='DisplayLink*'
# A process started from a worker thread (the note sources' scripts) leaves TSan without the order
# of what follows in that process, and the paste store's thread outlives each test: its tests run
# in a process of their own, before any such start.
build-tsan/bin/cuebrow_core_tests --gtest_filter='*DisplayLinkScroller*:*TimerScroller*:ScrollerThreads*:ClipboardSource*'
build-tsan/bin/cuebrow_core_tests --gtest_filter='ObsidianSource*:ObsidianPluginRoundTrip*:AppleNotesSource*:SourceManager*'
build-tsan/bin/cuebrow_voice_tests --gtest_filter='VoiceFollowingTest.*:PocketSphinxRecogniserTest.*'
QT_QPA_PLATFORM=offscreen build-tsan/bin/cuebrow_ui_tests \
  --gtest_filter='PrompterContent*:ScriptPreparer*:PrompterWindow*:PrompterWiring*:Shell*:ObsidianShell*:FirstRunShell*:AppDelegate*:UsageRecorder.Counts*:VoiceWiring*:RemoteControlTest.*:RemoteControlCountdown*'
