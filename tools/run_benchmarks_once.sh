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
  # The first case of each benchmark (its name up to the first '/'), as one
  # anchored alternation with the names' regex characters escaped.
  filter=$("$prog" --benchmark_list_tests 2>/dev/null |
    awk -F/ '!seen[$1]++' | sed 's/[][\\.*^$+?(){}|]/\\&/g' | paste -sd'|' -)
  timeout "$limit" "$prog" --benchmark_min_time=0 --benchmark_filter="^($filter)\$" >"$log" 2>&1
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
