#!/usr/bin/env bash
# CPU of the running program, each case measured over a window of seconds
# from /proc/<pid>/stat (user + system time), on a virtual display:
#   anchor     a plain Qt window repainting a 1000-point polyline at 25 Hz
#              (bench/polyline_window_anchor.cpp, built by the bench preset)
#   menu       the menu page with no link (the splash's Cancel)
#   menu_sim   the menu page with the built-in simulator attached, streaming
#   readout, positioning, velocity
#              the page by "--page=N" on the simulator
# Prints one line per case: its name, the CPU in % of one core, the
# wake-ups per second (voluntary context switches of all its threads, which
# the machine's load does not change) and, for the pages, the ratio to the
# anchor; then the machine's load.
#
#   tools/cpu_usage.sh [build-folder] [screenshot-folder] [anchor-program]
#
# CASES (default all, in the order above) picks cases; SECONDS_MEASURED
# (default 20) the window; SETTLE (default 5) the seconds after the window
# shows before measuring. PERF_CASE=<case> records that case's window with
# perf into $PERF_OUT (default /tmp/qmx_cpu.perf.data). THREADS=1 adds, per
# case, each thread's wake-ups per second and CPU ticks over the window.
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core,
# dbus-x11, python3-gi, gir1.2-atspi-2.0).
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if [[ "${1:-}" != "--inner" ]]; then
    anchor="$(realpath "${3:-build-bench/bench/polyline_window_anchor}")"
    [[ -x "$anchor" ]] || { echo "cpu_usage: no anchor at $anchor (cmake --preset bench; cmake --build build-bench --target polyline_window_anchor)" >&2; exit 2; }
    export QMX_CPU_ANCHOR="$anchor"
fi
name=cpu_usage default_shots="" build_folder=1 a11y=1
source "$tools/program_session.sh" "$@"

measured="${SECONDS_MEASURED:-20}"
settle="${SETTLE:-5}"
hz="$(getconf CLK_TCK)"
cases="${CASES:-anchor menu menu_sim readout positioning velocity}"
anchor_pct=""

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
wakeups() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }'; }
# One line per thread: id, name, voluntary switches, CPU ticks.
thread_counts() {
    local t
    for t in /proc/"$1"/task/*; do
        awk -v id="${t##*/}" '/^Name:/ { name = $2 } /^voluntary_ctxt_switches/ { v = $2 }
            END { printf "%s %s %s ", id, name, v }' "$t/status" 2>/dev/null &&
            awk '{ print $14 + $15 }' "$t/stat" 2>/dev/null
    done
}
# The CPU of process $1 over the window, in % of one core, and its wake-ups
# per second.
measure() {
    local before after wake_before wake_after perf_pid=""
    if [[ "${PERF_CASE:-}" == "$2" ]]; then
        perf record -g -F 999 -p "$1" -o "${PERF_OUT:-/tmp/qmx_cpu.perf.data}" -- sleep "$measured" >/dev/null 2>&1 &
        perf_pid=$!
    fi
    before="$(cpu_ticks "$1")"
    wake_before="$(wakeups "$1")"
    [[ -z "${THREADS:-}" ]] || thread_counts "$1" >"$work/threads_before"
    sleep "$measured"
    after="$(cpu_ticks "$1")"
    wake_after="$(wakeups "$1")"
    if [[ -n "${THREADS:-}" ]]; then
        thread_counts "$1" >"$work/threads_after"
        awk -v s="$measured" 'NR == FNR { v[$1] = $3; c[$1] = $4; next }
            { printf "    thread %-16s %7.1f wake-ups/s %4d ticks\n", $2, ($3 - v[$1]) / s, $4 - c[$1] }' \
            "$work/threads_before" "$work/threads_after" >&2
    fi
    [[ -z "$perf_pid" ]] || wait "$perf_pid" || true
    awk -v d=$((after - before)) -v w=$((wake_after - wake_before)) -v hz="$hz" -v s="$measured" \
        'BEGIN { printf "%.2f %.1f", 100 * d / hz / s, w / s }'
}
# report CASE "CPU WAKEUPS"
report() {
    local ratio="" cpu="${2% *}" wake="${2#* }"
    [[ -n "$anchor_pct" && "$1" != anchor && "$1" != menu* ]] &&
        ratio="$(awk -v a="$cpu" -v b="$anchor_pct" 'BEGIN { if (b > 0) printf "%.2fx anchor", a / b }')"
    printf '%-12s %7s %%  %7s wake-ups/s  %s\n' "$1" "$cpu" "$wake" "$ratio"
}
end_program() {
    /usr/bin/python3 "$tools/x11_close.py" "$main" 2>/dev/null || true
    for ((i = 0; i < 50; i++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

for c in $cases; do
    case "$c" in
        anchor)
            "$QMX_CPU_ANCHOR" >/dev/null 2>&1 &
            apid=$!
            pids+=("$apid")
            wait_window "Polyline anchor" 20 >/dev/null || fail "no anchor window"
            sleep "$settle"
            anchor_m="$(measure "$apid" anchor)"
            anchor_pct="${anchor_m% *}"
            kill "$apid"; wait "$apid" 2>/dev/null || true
            report anchor "$anchor_m"
            ;;
        menu)
            cd "$work"
            "$program/qmx" >"$work/qmx.out" 2>&1 &
            pid=$!
            pids+=("$pid")
            # No head: the splash waits for a choice; its Cancel goes on
            # without a link.
            for ((i = 0; i < 60; i++)); do
                at="$(find_at "push button" "$(sed -n 's/^SplashAnulujButton\.caption=//p' "$program/Languages/Qmx50_3D_English.lng" | head -n1 | tr -d '&\r')" 2>/dev/null)" && break
                sleep 0.5
            done
            [[ -n "${at:-}" ]] || fail "no Cancel on the splash"
            xdotool mousemove $at click 1
            main="$(wait_window "QMX50-3D" 40)" || fail "no main window without a link"
            sleep "$settle"
            report menu "$(measure "$pid" menu)"
            end_program
            ;;
        menu_sim)
            start_program
            sleep "$settle"
            report menu_sim "$(measure "$pid" menu_sim)"
            end_program
            ;;
        readout | positioning | velocity)
            declare -A page_of=([readout]=2 [positioning]=3 [velocity]=6)
            start_program "--page=${page_of[$c]}"
            main="$(wait_window "^QMX50-3D.* - " 60)" || fail "no page $c"
            sleep "$settle"
            report "$c" "$(measure "$pid" "$c")"
            # The page as it was measured, when a screenshot folder is given.
            [[ -z "$shots" ]] || shot "cpu_$c"
            end_program
            ;;
        *) fail "no case $c" ;;
    esac
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
