#!/bin/sh
# Runs every benchmark program once, each case for a single iteration (or the
# fixed count it asks for), so that none stops building, starting or exiting
# cleanly unseen; the figures themselves mean nothing here. Fails when any
# program exits other than with 0 (a crash at exit included) or runs longer
# than the time limit; its output is then shown.
#
#   tools/run_benchmarks_once.sh [bench-folder]   (default: build/bench)
#
# QMX_BENCH_TIME_LIMIT: seconds allowed per program (default 300).
set -u
dir=${1:-build/bench}
limit=${QMX_BENCH_TIME_LIMIT:-300}
export QT_QPA_PLATFORM=offscreen
log=$(mktemp)
trap 'rm -f "$log"' EXIT
count=0
failed=""
for prog in "$dir"/bench_*; do
  [ -f "$prog" ] && [ -x "$prog" ] || continue
  name=$(basename "$prog")
  count=$((count + 1))
  t0=$(date +%s)
  timeout "$limit" "$prog" --benchmark_min_time=0 >"$log" 2>&1
  rc=$?
  t1=$(date +%s)
  cases=$(grep -c '^BM_' "$log")
  if [ "$rc" -eq 0 ]; then
    echo "ok      $name ($cases cases, $((t1 - t0)) s)"
  else
    [ "$rc" -eq 124 ] && why="over ${limit} s" || why="exit $rc"
    echo "FAILED  $name ($why, $((t1 - t0)) s); its output:"
    sed 's/^/    /' "$log"
    failed="$failed $name"
  fi
done
if [ "$count" -eq 0 ]; then
  echo "no benchmark programs in $dir"
  exit 1
fi
if [ -n "$failed" ]; then
  echo "benchmarks failing:$failed"
  exit 1
fi
echo "all $count benchmark programs ran and exited cleanly"
