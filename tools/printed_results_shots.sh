#!/usr/bin/env bash
# The positioning report's printed results in the running program, on a
# virtual display against the head emulator, in English, printed through
# File › Print without pressing Report first, into a PDF file (QMX_PDF_PRINTER
# as the only printer) and read back with pdftotext:
#   1. a run whose first cycle is stopped in its forward pass, then "Next"
#      and two complete cycles (the machine visits TARGETS targets 2 mm
#      apart, resting at each, and waits between its cycles; the targets
#      are those the first forward pass took before Stop): browsed and
#      printed at once in this fresh session; then "Report" (the report
#      page's results), the measurement table and "Save as" run.dt2, whose
#      points are read back here and the figures worked out by hand over
#      the complete cycles (tests/evaluation/iso230_oracle.py);
#   2. after that run's report: File › Open of a second file (the run's
#      complete cycles, every deviation doubled and shifted), printed from
#      the browse view: its own figures, worked out by hand;
#   3. after another file's report: run.dt2 opened and reported, then a file
#      of one cycle stopped in its forward pass opened and printed: nothing
#      to evaluate, on paper and (Report, OK) on the page.
# Each PDF's results are kept beside the screenshots (pr_*.png, pr_*.txt).
#
#   tools/printed_results_shots.sh [build-folder] [screenshot-folder]
#
# The machine keeps its own time and does not wait for the program: on a
# loaded computer a visit can be missed; run it again.
#
# Needs xvfb-run, xdotool, poppler-utils, python3 with numpy and the
# accessibility bus (at-spi2-core, dbus-x11, python3-gi, gir1.2-atspi-2.0).
# Takes about five minutes: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

targets="${TARGETS:-6}"
dwell="${DWELL:-3000}"
name=printed_results default_shots=printed_results_shots build_folder=1 a11y=1 pdf_printer=1 chart_pictures=1
xvfb_options="-dpi 96" shot_prefix=pr_
settings='Positioning_Cycles_Number=3\nStop_Every_Cycle=1\n'
source "$tools/program_session.sh" "$@"

# The ISO 230-2 figures (k = 3, as the program) of the complete cycles of a
# points JSON: those holding every target both ways; µm, one decimal.
hand_figures() {
    /usr/bin/python3 - "$tools/../tests/evaluation" "$1" <<'EOF'
import json, sys
sys.path.insert(0, sys.argv[1])
from iso230_oracle import figures
cycles = json.loads(sys.argv[2])
full = max(len(c) for c in cycles)
complete = [c for c in cycles if len(c) == full and all(p[2] is not None for p in c)]
f = figures([[p[1] for p in c] for c in complete], [[p[2] for p in c] for c in complete], 3.0)
print(f"complete cycles {len(complete)} of {len(cycles)}")
for key in ("A_fwd", "A_bwd", "A", "R_fwd", "R_bwd", "R", "B_mean", "B", "E_fwd", "E_bwd", "E"):
    print(f"{key} {f[key]:.1f}")
EOF
}
# The figures printed in the results block, in order (µm).
printed_figures() { grep -oE -- '-?[0-9]+\.[0-9]+ µm' "$1" | sed 's/ µm//' | tr '\n' ' '; echo; }

# File › Print: the questions (No), the print dialog's OK; the PDF's
# text kept as $1.txt.
print_now() {
    local what="$1" box dialog i
    rm -f "$work/printed.pdf"
    menu "File" "Print..." 0.5
    # The machine data question, then the table question: each answered No
    # (the first "No" shown may already be the table question's).
    machine_data_question "${what}_machine_data"
    machine_data_question
    dialog="$(wait_window "^Print" 30)" || fail "no print dialog for $what"
    sleep 0.5
    shot "${what}_print_dialog"
    raise_keys "$dialog" Return
    for ((i = 0; i < 150; i++)); do [[ -s "$work/printed.pdf" ]] && break; sleep 0.2; done
    sleep 2
    [[ -s "$work/printed.pdf" ]] || fail "nothing printed for $what"
    cp "$work/printed.pdf" "$shots/pr_$what.pdf"
    pdftotext -layout "$work/printed.pdf" "$shots/pr_$what.txt"
    pdftoppm -r 50 -png -f 2 -l 2 "$work/printed.pdf" "$shots/pr_${what}_protocol"
    echo "$name: $what printed figures: $(printed_figures "$shots/pr_$what.txt")"
}
# "Report" (OK when the evaluation is asked for), a screenshot, "Back".
report_shot() {
    local at
    press "push button" "Report" 3
    if at="$(find_at "push button" "OK")"; then
        shot "${1}_question"
        xdotool mousemove $at click 1
        sleep 3
    fi
    snap "$1"
    press "push button" "Back" 2
}

start_emulator --motion "$targets" 3 "$work/go" --dwell "$dwell" --cycle-pause 30000
start_program
sleep 8
xdotool windowactivate --sync "$main" 2>/dev/null || true
press "push button" "Positioning" 4
shot 00_page
press "push button" "Start" 3
touch "$work/go"

# 1. The first cycle stopped in its forward pass.
sleep "${STOP_AFTER:-12}"
shot 01_first_forward
press "push button" "Stop" 3
wait_button "Next" 15 || fail "no Next after Stop"
shot 02_stopped
# Next while the machine waits before its second cycle, then the third.
sleep "${NEXT_AFTER:-50}"
press "push button" "Next" 1
for c in 2 3; do
    for ((i = 0; i < 300; i++)); do
        sleep 0.5
        find_at "push button" "Next" >/dev/null 2>&1 && break
    done
    find_at "push button" "Next" >/dev/null 2>&1 || fail "cycle $c did not end"
    shot "03_cycle_${c}_ended"
    ((c < 3)) && { sleep 8; press "push button" "Next" 1; }
done
press "push button" "Browse" 3
snap 04_browsed
print_now 05_fresh_print_from_browse
report_shot 06_report
menu "Edit" "Measurement table"
snap 07_table
press "push button" "Back" 2
menu "File" "Save as"
machine_data_question
machine_data_if_asked
file_dialog_enter "^Positioning files" "$work/run.dt2"
machine_data_if_asked
[[ -s "$work/run.dt2" ]] || fail "no file saved"
points="$(read_points "$work/run.dt2")"
echo "$points" >"$shots/pr_run_points.json"
hand_figures "$points" | tee "$shots/pr_run_by_hand.txt"

# 2. A second file after that run's report: its own figures.
second="$(/usr/bin/python3 -c '
import json, sys
c = json.loads(sys.argv[1])
full = max(len(x) for x in c)
c = [x for x in c if len(x) == full and all(p[2] is not None for p in x)]
print(json.dumps([[[p[0], 2 * p[1] + 0.5 * k, 2 * p[2] - 0.25 * k] for k, p in enumerate(x)] for x in c]))
' "$points")"
write_points "$work/run.dt2" "$work/second.dt2" "$second"
hand_figures "$second" | tee "$shots/pr_second_by_hand.txt"
menu "File" "Open"
file_dialog_enter "^Positioning files" "$work/second.dt2"
snap 08_second_browsed
print_now 09_second_print_after_run_report
report_shot 10_second_report

# 3. Nothing to evaluate, after another file's report.
write_points "$work/run.dt2" "$work/forward.dt2" "$(/usr/bin/python3 -c '
import json, sys
c = max(json.loads(sys.argv[1]), key=len)
print(json.dumps([[[p[0], p[1], None] for p in c[:4]]]))
' "$points")"
menu "File" "Open"
file_dialog_enter "^Positioning files" "$work/run.dt2"
report_shot 11_run_file_report
menu "File" "Open"
file_dialog_enter "^Positioning files" "$work/forward.dt2"
snap 12_forward_browsed
print_now 13_forward_print_after_file_report
report_shot 14_forward_report

echo quit >&7
/usr/bin/python3 "$tools/x11_close.py" "$main" || true
sleep 2
cat "$work/emu.err"
echo "$name: done"
