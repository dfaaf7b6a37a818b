#!/usr/bin/env bash
# The report engine's windows on a virtual 1920 x 1080 display, driven by
# qmx_report_sampler:
#  1. the print dialog through TRpPrintDialog comes up placed by the dialog
#     hook ((screen - width) div 2, (screen - height) div 3) and Escape makes
#     Execute answer false;
#  2. 200 pages are recorded with the progress form as the page printer's
#     progress window; a click on its Cancel button aborts the run (no PDF);
#  3. an uncancelled run of 200 pages is printed to the PDF printer
#     (pdfinfo: 200 pages);
#  4. the end-to-end proof report as a report form runs it: PrinterSetup on
#     the print dialog, Escape (Tag 1), then Print with ShowProgress, the
#     progress form "Printing progress" up while the records go out; the PDF
#     has A4 pages (595 x 842 pt) whose text report_text_check.py finds in
#     agreement with the data the sampler wrote.
#
#   tools/report_sampler_smoke.sh [path/to/qmx_report_sampler] [screenshot-folder]
#
# Needs xvfb-run, xdotool, pdfinfo and pdftotext; screenshots only when
# ImageMagick's "import" is present and a folder is given (print_dialog,
# progress_cancel, progress_run, report_setup, report_progress).
set -euo pipefail

if [[ "${1:-}" != "--inner" ]]; then
    exe="${1:-build/examples/qmx_report_sampler}"
    shots="${2:-}"
    [[ -x "$exe" ]] || { echo "report_sampler: no program at $exe" >&2; exit 2; }
    for tool in xvfb-run xdotool pdfinfo pdftotext; do
        command -v "$tool" >/dev/null || { echo "report_sampler: $tool missing" >&2; exit 2; }
    done
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" --inner "$(realpath "$exe")" "$shots"
fi

exe="$2"
shots="${3:-}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
python=/usr/bin/python3
[[ -x "$python" ]] || python="$(command -v python3)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=xcb
cd "$work"

shot() {
    if [[ -n "$shots" ]] && command -v import >/dev/null; then
        mkdir -p "$shots"
        import -window root "$shots/$1.png" && echo "report_sampler: screenshot $shots/$1.png"
    fi
}

pid=""
fail() {
    echo "report_sampler: FAIL: $*" >&2
    cat "$work"/*.out >&2 2>/dev/null || true
    [[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true
    exit 1
}

# Waits up to $2 seconds for a visible window of the program whose name matches $1.
wait_window() {
    local name="$1" limit="$2" i id
    for ((i = 0; i < limit * 10; i++)); do
        id="$(xdotool search --onlyvisible --pid "$pid" --name "$name" 2>/dev/null | head -n1 || true)"
        if [[ -n "$id" ]]; then echo "$id"; return 0; fi
        sleep 0.1
    done
    return 1
}

# Waits up to $1 seconds for the program to end; its exit code.
wait_end() {
    local limit="$1" i
    for ((i = 0; i < limit * 10; i++)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "the sampler did not end"
    set +e
    wait "$pid"
    local rc=$?
    set -e
    pid=""
    return "$rc"
}

# ---- 1. the print dialog, Escape ----
"$exe" dialog "$work/dialog.pdf" >"$work/dialog.out" 2>&1 &
pid=$!
dialog="$(wait_window "Print" 20)" || fail "no print dialog"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$dialog")"
want_x=$(((1920 - WIDTH) / 2))
want_y=$(((1080 - HEIGHT) / 3))
echo "report_sampler: print dialog \"$(xdotool getwindowname "$dialog")\" ${WIDTH}x${HEIGHT} at ($X, $Y), hook place ($want_x, $want_y)"
[[ "$X" == "$want_x" && "$Y" == "$want_y" ]] || fail "dialog not at the hook's place"
shot print_dialog
# Escape as the operator presses it: to the focused dialog, again until it
# has gone (the first key may come before the dialog takes the focus).
for ((i = 0; i < 20; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    dialog="$(xdotool search --onlyvisible --pid "$pid" --name "Print" 2>/dev/null | head -n1 || true)"
    [[ -n "$dialog" ]] && xdotool windowfocus --sync "$dialog" 2>/dev/null || true
    xdotool key Escape 2>/dev/null || true
    sleep 0.5
done
wait_end 10 || fail "dialog run failed"
grep -q "^Execute: false$" "$work/dialog.out" || fail "Escape did not give Execute false"
grep -q "^dialog shown$" "$work/dialog.out" && grep -q "^dialog closed$" "$work/dialog.out" || fail "OnShow/OnClose"
echo "report_sampler: Escape: Execute false"

# ---- 2. recording 200 pages, cancelled ----
"$exe" record 200 "$work/cancel.pdf" 40 >"$work/cancel.out" 2>&1 &
pid=$!
form="$(wait_window "Printing progress" 20)" || fail "no progress form"
sleep 2
shot progress_cancel
eval "$(xdotool getwindowgeometry --shell "$form")"
echo "report_sampler: progress form ${WIDTH}x${HEIGHT} at ($X, $Y)"
# The Cancel button, client (36,68) 75 x 25.
xdotool mousemove --window "$form" 73 80 click 1 2>/dev/null || true
wait_end 30 || fail "cancelled run failed"
grep -q "^cancelled after" "$work/cancel.out" || fail "Cancel did not abort the run"
[[ ! -e "$work/cancel.pdf" ]] || fail "a cancelled run left a PDF"
echo "report_sampler: $(grep '^cancelled' "$work/cancel.out")"

# ---- 3. recording 200 pages, printed ----
"$exe" record 200 "$work/run.pdf" 15 >"$work/run.out" 2>&1 &
pid=$!
wait_window "Printing progress" 20 >/dev/null || fail "no progress form"
sleep 1.5
shot progress_run
wait_end 120 || fail "run failed"
grep -q "^recorded 200 pages$" "$work/run.out" || fail "run did not record 200 pages"
pages="$(pdfinfo "$work/run.pdf" | awk '/^Pages:/ {print $2}')"
echo "report_sampler: printed PDF has $pages pages"
[[ "$pages" == "200" ]] || fail "expected 200 pages"

# ---- 4. the proof report: PrinterSetup (Escape), Print with progress ----
"$exe" report "$work/report.pdf" "$work/report.csv" 25 >"$work/report.out" 2>&1 &
pid=$!
dialog="$(wait_window "Print" 20)" || fail "no print dialog for PrinterSetup"
name="$(xdotool getwindowname "$dialog")"
[[ "$name" != "Printing progress" ]] || fail "the progress form came before the print dialog"
sleep 1
shot report_setup
for ((i = 0; i < 20; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    grep -q "^Tag:" "$work/report.out" && break
    dialog="$(xdotool search --onlyvisible --pid "$pid" --name "^${name}\$" 2>/dev/null | head -n1 || true)"
    [[ -n "$dialog" ]] && xdotool windowfocus --sync "$dialog" 2>/dev/null || true
    [[ -n "$dialog" ]] && xdotool key Escape 2>/dev/null || true
    sleep 0.5
done
form="$(wait_window "Printing progress" 30)" || fail "no progress form while printing the report"
grep -q "^Tag: 1$" "$work/report.out" || fail "Escape in PrinterSetup did not leave Tag 1"
echo "report_sampler: PrinterSetup, Escape: Tag 1"
sleep 2
shot report_progress
eval "$(xdotool getwindowgeometry --shell "$form")"
echo "report_sampler: report progress form ${WIDTH}x${HEIGHT} at ($X, $Y)"
wait_end 240 || fail "report run failed"
grep -q "^printed" "$work/report.out" || fail "the report did not print"
pages="$(pdfinfo "$work/report.pdf" | awk '/^Pages:/ {print $2}')"
echo "report_sampler: $(grep '^printed' "$work/report.out"); PDF $pages pages"
grep -q "^printed $pages pages$" "$work/report.out" || fail "the PDF's page count differs from the report's"
sizes="$(pdfinfo -f 1 -l "$pages" "$work/report.pdf" | awk '/^Page +[0-9]+ size:/ {printf "%dx%d\n", $4 + 0.5, $6 + 0.5}' | sort -u)"
[[ "$sizes" == "595x842" ]] || fail "pages are not A4 portrait: $sizes"
pdftotext -layout -enc UTF-8 "$work/report.pdf" "$work/report.txt"
"$python" "$root/tests/reports/chart/report_text_check.py" "$work/report.csv" "$work/report.txt" "$pages" \
    >"$work/check.out" 2>&1 || fail "report text: $(cat "$work/check.out")"
echo "report_sampler: report text: $(cat "$work/check.out")"
echo "report_sampler: OK"
