#!/usr/bin/env bash
# The report forms' windows on a virtual 1280 x 1024 display, driven by
# qmx_report_sampler:
#  1. "podglad": the program's own preview window (no menu opens it) on
#     three pages: shown, paged forward twice, zoomed to the page width,
#     closed with its close button;
#  2. "listing": a route listing of 40 lines through the report forms'
#     driver in the engine's standard preview window (two pages);
#  3. "tables": the point tables of a replayed three-axis positioning run
#     (labelled "k / N" across the three) and a pitch/yaw straightness
#     table in the program's own preview window: first page, next page,
#     page width, last page.
#
#   tools/report_forms_shots.sh [path/to/qmx_report_sampler] [screenshot-folder]
#
# Needs xvfb-run and xdotool; screenshots with tools/x11_shot.py.
set -euo pipefail

if [[ "${1:-}" != "--inner" ]]; then
    exe="${1:-build/examples/qmx_report_sampler}"
    shots="${2:-}"
    [[ -x "$exe" ]] || { echo "report_forms: no program at $exe" >&2; exit 2; }
    for tool in xvfb-run xdotool; do
        command -v "$tool" >/dev/null || { echo "report_forms: $tool missing" >&2; exit 2; }
    done
    [[ -z "$shots" ]] || { mkdir -p "$shots"; shots="$(realpath "$shots")"; }
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inner "$(realpath "$exe")" "$shots"
fi

exe="$2"
shots="${3:-}"
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=xcb
cd "$work"

shot() {
    [[ -n "$shots" ]] || return 0
    /usr/bin/python3 "$tools/x11_shot.py" "$shots/$1.png" && echo "report_forms: screenshot $shots/$1.png"
}
wait_window() {
    local name="$1" limit="$2" i id
    for ((i = 0; i < limit * 10; i++)); do
        id="$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -1 || true)"
        [[ -n "$id" ]] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
fail() { echo "report_forms: FAIL: $*" >&2; cat "$work/out.txt" >&2 || true; exit 1; }

# ---- 1. the program's own preview window ----
"$exe" podglad 3 "$work/podglad.pdf" >"$work/out.txt" 2>&1 &
pid=$!
win="$(wait_window "^Podgląd wydruku$" 30)" || fail "no preview window"
sleep 1
shot podglad_page1
# Next page twice (the tool bar's fourth and fifth buttons from the left).
xdotool mousemove --window "$win" 164 19 click 1
sleep 0.3
xdotool mousemove --window "$win" 164 19 click 1
sleep 0.5
shot podglad_page3
xdotool mousemove --window "$win" 490 19 click 1   # page width
sleep 0.5
shot podglad_width
xdotool mousemove --window "$win" 785 19 click 1   # close
for ((i = 0; i < 50; i++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid" || fail "podglad run failed"
grep -q "podglad closed" "$work/out.txt" || fail "the window did not close"
echo "report_forms: $(tr '\n' ';' <"$work/out.txt")"

# ---- 2. a route listing in the standard preview ----
"$exe" listing 40 "$work/listing.pdf" >"$work/out.txt" 2>&1 &
pid=$!
win="$(wait_window "Program przejazdu|Route program|Preview|Podgl" 30)" || fail "no standard preview"
sleep 1.5
echo "report_forms: standard preview \"$(xdotool getwindowname "$win")\""
shot listing_preview
/usr/bin/python3 "$tools/x11_close.py" "$win"
for ((i = 0; i < 100; i++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid" || fail "listing run failed"
echo "report_forms: $(tr '\n' ';' <"$work/out.txt")"
# ---- 3. the tables in the program's own preview window ----
for kind in positioning straightness; do
    "$exe" tables "$kind" "$work/tables.pdf" >"$work/out.txt" 2>&1 &
    pid=$!
    win="$(wait_window "^(Podgląd wydruku|Print preview)$" 60)" || fail "no preview window for the $kind tables"
    sleep 1
    shot "tables_${kind}_page1"
    xdotool mousemove --window "$win" 164 19 click 1   # next page
    sleep 0.5
    shot "tables_${kind}_page2"
    xdotool mousemove --window "$win" 490 19 click 1   # page width
    sleep 0.5
    shot "tables_${kind}_width"
    xdotool mousemove --window "$win" 190 19 click 1   # last page
    sleep 0.5
    shot "tables_${kind}_last"
    xdotool mousemove --window "$win" 785 19 click 1   # close
    for ((i = 0; i < 50; i++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    wait "$pid" || fail "$kind tables run failed"
    grep -q "podglad closed" "$work/out.txt" || fail "the window did not close"
    echo "report_forms: $(tr '\n' ';' <"$work/out.txt")"
done
echo "report_forms: OK"
