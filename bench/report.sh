#!/usr/bin/env bash
# Every paired benchmark in one go on one bench build, and one combined summary: the lines a
# release note would quote. Each benchmark measures its own peer in the same run; this only runs
# them one after the other (never side by side, which would make them each other's load) and
# keeps their full output in a log apiece beside the summary.
#
# Usage: bench/report.sh [--quick] [--only NAMES] [--out DIR] [BUILD_DIR]
#   BUILD_DIR  a Release build configured with -DCUEBROW_BUILD_BENCH=ON (default: build-bench)
#   --only     a comma-separated subset of: render prepare display poll cpu stall paired
#              (default: all)
#   --quick    short runs and few rounds, to see that everything runs; not figures to quote
#   --out      the folder for the logs and summary.txt (default: a new temporary folder, kept)
# SETTLE_SECONDS goes on to prompter_cpu.sh: how long its 50 MB idle cases wait for the program
# to finish working the script in (default 180, 30 with --quick).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
all=(render prepare display poll cpu stall paired)
only="" quick=false out="" build=""
while (($#)); do
  case $1 in
    --quick) quick=true ;;
    --only) only=${2:?--only needs names}; shift ;;
    --only=*) only=${1#--only=} ;;
    --out) out=${2:?--out needs a folder}; shift ;;
    --out=*) out=${1#--out=} ;;
    -h | --help) sed -n '2,14p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) build=$1 ;;
  esac
  shift
done
build=$(cd "${build:-$root/build-bench}" && pwd)
bin=$build/bin
selected=("${all[@]}")
if [[ -n $only ]]; then
  IFS=, read -r -a selected <<<"$only"
  for name in "${selected[@]}"; do
    [[ " ${all[*]} " == *" $name "* ]] || { echo "unknown benchmark $name (of: ${all[*]})" >&2; exit 2; }
  done
fi
for program in cuebrow bench_render bench_prepare bench_display_link bench_obsidian_poll \
  bench_plain_prompter bench_scroll_floor bench_stall_probe bench_paired_probe; do
  [[ -x $bin/$program ]] || { echo "$bin/$program is missing: build with -DCUEBROW_BUILD_BENCH=ON" >&2; exit 2; }
done
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
[[ $build_type == Release ]] || echo "warning: $build is a '${build_type:-unknown}' build; figures to quote come from Release" >&2
# The app and its peers must find the private X servers that the scripts start; the offscreen
# benchmarks choose offscreen themselves.
unset QT_QPA_PLATFORM
$quick && export SETTLE_SECONDS=${SETTLE_SECONDS:-30}
out=${out:-$(mktemp -d -t cuebrow-bench.XXXXXX)}
mkdir -p "$out"
summary=$out/summary.txt

# The command line of each benchmark, full or quick.
command_of() {
  case $1 in
    render)
      if $quick; then echo "$bin/bench_render --benchmark_min_time=0.05 --paired-repetitions=2 --peer-budget=2"
      else echo "$bin/bench_render"; fi ;;
    prepare) echo "$bin/bench_prepare $($quick && echo 2 || echo 5)" ;;
    display) echo "$bin/bench_display_link $($quick && echo 2 2 || echo 5 3)" ;;
    poll) echo "$bin/bench_obsidian_poll $($quick && echo 2 2 || echo 10 3)" ;;
    cpu) echo "$root/bench/prompter_cpu.sh $bin/cuebrow $($quick && echo 4 1 || echo 10 3)" ;;
    stall) echo "$root/bench/stall.sh $bin/cuebrow $bin/bench_stall_probe $($quick && echo 1 || echo 3)" ;;
    paired) echo "$root/bench/paired.sh $bin $($quick && echo 1 || echo 5)" ;;
  esac
}

title_of() {
  case $1 in
    render) echo "Rendering a script: ours against QTextDocument::setMarkdown" ;;
    prepare) echo "Preparing a new script: app against setMarkdown + layout" ;;
    display) echo "Auto-scroll pacing on the main thread against a precise 16 ms QTimer" ;;
    poll) echo "Obsidian source: whole-process CPU against a QFileSystemWatcher reader" ;;
    cpu) echo "Auto-scroll and idle CPU of the app (and Xvfb) against a plain Qt prompter and the scroll engine's floor" ;;
    stall) echo "Longest main-thread stall and time to screen for a new script, against a plain Qt prompter" ;;
    paired) echo "From the user's act to the frame that shows it, and the stalls meanwhile: app and plain Qt prompter at the same moment" ;;
  esac
}

# The lines of a benchmark's output worth quoting: the tables, without the benchmark library's
# per-run lines.
quote() {
  case $1 in
    render) awk '/^lines / { on = 1 } /^Paired/ { on = 1; print ""; } on && NF' "$2" ;;
    paired) awk '/^\(ms, min/ { on = 1 } on && NF' "$2" ;;
    *) grep -v '^$' "$2" || true ;;
  esac
}

{
  echo "Cuebrow benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "commit $(git -C "$root" describe --always --dirty 2>/dev/null || echo unknown), $build_type build in $build"
  echo "$(nproc) cores, load average at start $(cut -d' ' -f1-3 /proc/loadavg)$($quick && echo ', QUICK runs: not for quoting')"
} | tee "$summary"
echo "logs in $out" >&2

failed=0
for name in "${selected[@]}"; do
  command=$(command_of "$name")
  log=$out/$name.log
  echo "== $name: $command" >&2
  started=$SECONDS
  # shellcheck disable=SC2086
  if $command >"$log" 2>"$out/$name.err"; then status=ok; else status="FAILED (exit $?, see $out/$name.err)"; failed=1; fi
  {
    echo
    echo "## $(title_of "$name")  [$((SECONDS - started)) s, $status]"
    quote "$name" "$log"
  } | tee -a "$summary"
done
echo >&2
echo "summary: $summary" >&2
exit "$failed"
