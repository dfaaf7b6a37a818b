#!/bin/sh
# Runs every benchmark program once, so that none stops building, starting or
# exiting cleanly unseen; the figures themselves mean nothing here. Each
# benchmark runs for a single iteration (or the fixed count it asks for) and
# only at its first argument, the smallest in this tree's benchmarks, to keep
# the run short. Fails when any program exits other than with 0 (a crash at
# exit included) or runs longer than the time limit; its output is then shown.
#
#   tools/run_benchmarks_once.sh [bench-folder]   (default: build/bench)
#
# QMX_BENCH_TIME_LIMIT: seconds allowed per program (default 300).
# QMX_BENCH_JOBS: programs run side by side (default: the number of cores).
set -u
if [ "${1:-}" = "--one" ]; then
  # One program: its result line; a failure is marked for the summary.
  prog=$2
  name=$(basename "$prog")
  log="$3/$name.log"
  t0=$(date +%s)
  # The first case of each benchmark (its name up to the first '/'), as one
  # anchored alternation with the names' regex characters escaped.
  filter=$("$prog" --benchmark_list_tests 2>/dev/null |
    awk -F/ '!seen[$1]++' | sed 's/[][\\.*^$+?(){}|]/\\&/g' | paste -sd'|' -)
  timeout "$4" "$prog" --benchmark_min_time=0 --benchmark_filter="^($filter)\$" >"$log" 2>&1
  rc=$?
  t1=$(date +%s)
  cases=$(grep -c '^BM_' "$log")
  if [ "$rc" -eq 0 ]; then
    echo "ok      $name ($cases cases, $((t1 - t0)) s)"
  else
    [ "$rc" -eq 124 ] && why="over $4 s" || why="exit $rc"
    echo "FAILED  $name ($why, $((t1 - t0)) s)"
    : >"$3/$name.failed"
  fi
  exit 0
fi
dir=${1:-build/bench}
limit=${QMX_BENCH_TIME_LIMIT:-300}
jobs=${QMX_BENCH_JOBS:-$(nproc)}
export QT_QPA_PLATFORM=offscreen
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
for prog in "$dir"/bench_*; do
  [ -f "$prog" ] && [ -x "$prog" ] && echo "$prog"
done | xargs -P "$jobs" -I{} sh "$0" --one {} "$logs" "$limit"
count=$(find "$dir" -maxdepth 1 -name "bench_*" -type f -perm -u+x 2>/dev/null | wc -l)
if [ "$count" -eq 0 ]; then
  echo "no benchmark programs in $dir"
  exit 1
fi
failed=$(cd "$logs" && ls -- *.failed 2>/dev/null | sed 's/\.failed$//' | tr '\n' ' ')
if [ -n "$failed" ]; then
  for name in $failed; do
    echo "=== output of $name:"
    sed 's/^/    /' "$logs/$name.log"
  done
  echo "benchmarks failing: $failed"
  exit 1
fi
echo "all $count benchmark programs ran and exited cleanly"
