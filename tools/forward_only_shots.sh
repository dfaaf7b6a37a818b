#!/usr/bin/env bash
# Runs without backward values in the running program, on a virtual display
# against the head emulator, in English, printed into a PDF file
# (QMX_PDF_PRINTER as the only printer) and read back with pdftotext:
#   1. a two-way run stopped in its first forward pass (the machine visits
#      TARGETS targets 2 mm apart, resting at each): browsed live (its
#      points listed), reported and printed; then "Save as" run.dt2, the
#      file reopened, browsed, reported and printed again: the same points
#      and figures, evaluated forward only;
#   2. a one-way file of three cycles (run.dt2's points, shifted per cycle,
#      no backward value) opened, reported and printed: no reversal error,
#      no backlash, the forward-only line; its forward figures worked out
#      by hand (tests/evaluation/iso230_oracle.py) beside the print.
# Each PDF's text is kept beside the screenshots (fo_*.png, fo_*.txt).
#
#   tools/forward_only_shots.sh [build-folder] [screenshot-folder]
#
# The points files hold µm.
#
# Needs xvfb-run, xdotool, poppler-utils, python3 with numpy and the
# accessibility bus (at-spi2-core, dbus-x11, python3-gi, gir1.2-atspi-2.0).
# Takes about three minutes: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

targets="${TARGETS:-6}"
dwell="${DWELL:-3000}"
name=forward_only default_shots=forward_only_shots build_folder=1 a11y=1 pdf_printer=1 chart_pictures=1
xvfb_options="-dpi 96" shot_prefix=fo_
settings='Positioning_Cycles_Number=3\nStop_Every_Cycle=1\nPositioning_One_Way_Measurement=0\n'
source "$tools/program_session.sh" "$@"

# The forward figures of a points JSON (mm in, µm out, one decimal).
forward_figures() {
    /usr/bin/python3 - "$tools/../tests/evaluation" "$1" <<'EOF'
import json, sys
sys.path.insert(0, sys.argv[1])
from iso230_oracle import figures
cycles = json.loads(sys.argv[2])
full = max(len(c) for c in cycles)
fwd = [[p[1] for p in c] for c in cycles if len(c) == full]
if len(fwd) < 2:
    # One cycle: no spread, so the accuracy is the deviation's span.
    span = max(fwd[0]) - min(fwd[0])
    f = {"A_fwd": span, "R_fwd": 0.0, "E_fwd": span}
else:
    f = figures(fwd, [[0.0] * full for _ in fwd], 3.0)
for key in ("A_fwd", "R_fwd", "E_fwd"):
    print(f"{key} {f[key]:.1f}")
EOF
}
printed_figures() { grep -oE -- '-?[0-9]+\.[0-9]+ µm' "$1" | sed 's/ µm//' | tr '\n' ' '; echo; }
print_now() {
    local what="$1" dialog i
    rm -f "$work/printed.pdf"
    menu "File" "Print..." 0.5
    machine_data_question "${what}_machine_data"
    machine_data_question
    dialog="$(wait_window "^Print" 30)" || fail "no print dialog for $what"
    sleep 0.5
    raise_keys "$dialog" Return
    for ((i = 0; i < 150; i++)); do [[ -s "$work/printed.pdf" ]] && break; sleep 0.2; done
    sleep 2
    [[ -s "$work/printed.pdf" ]] || fail "nothing printed for $what"
    cp "$work/printed.pdf" "$shots/fo_$what.pdf"
    pdftotext -layout "$work/printed.pdf" "$shots/fo_$what.txt"
    pdftoppm -r 50 -png -f 2 -l 2 "$work/printed.pdf" "$shots/fo_${what}_protocol"
    echo "$name: $what printed figures: $(printed_figures "$shots/fo_$what.txt")"
    grep -q "Evaluated forward only" "$shots/fo_$what.txt" || echo "$name: $what: NO forward-only line"
    grep -E "Reversal error|Backlash|Bidirectional" "$shots/fo_$what.txt" && echo "$name: $what: a backward figure printed"
    true
}
report_shot() {
    local at
    press "push button" "Report" 3
    if at="$(find_at "push button" "OK")"; then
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
press "push button" "Start" 3
touch "$work/go"

# 1. Stopped in the first forward pass, browsed live.
sleep "${STOP_AFTER:-12}"
press "push button" "Stop" 3
wait_button "Next" 15 || fail "no Next after Stop"
shot 01_stopped
press "push button" "Browse" 3
snap 02_live_browsed
report_shot 03_live_report
print_now 04_live_print
menu "File" "Save as"
machine_data_question
machine_data_if_asked
file_dialog_enter "^Positioning files" "$work/run.dt2"
machine_data_if_asked
[[ -s "$work/run.dt2" ]] || fail "no file saved"
points="$(read_points "$work/run.dt2")"
echo "$points" >"$shots/fo_run_points.json"
forward_figures "$points" | tee "$shots/fo_run_by_hand.txt"
menu "File" "Open"
file_dialog_enter "^Positioning files" "$work/run.dt2"
snap 05_reopened_browsed
report_shot 06_reopened_report
print_now 07_reopened_print

# 2. A one-way file of three cycles.
oneway="$(/usr/bin/python3 -c '
import json, sys
c = max(json.loads(sys.argv[1]), key=len)
print(json.dumps([[[p[0], p[1] + 0.5 * k * (i % 2), None] for i, p in enumerate(c)] for k in range(3)]))
' "$points")"
write_points "$work/run.dt2" "$work/one_way.dt2" "$oneway"
echo "$oneway" >"$shots/fo_one_way_points.json"
forward_figures "$oneway" | tee "$shots/fo_one_way_by_hand.txt"
menu "File" "Open"
file_dialog_enter "^Positioning files" "$work/one_way.dt2"
snap 08_one_way_browsed
report_shot 09_one_way_report
print_now 10_one_way_print

echo quit >&7
/usr/bin/python3 "$tools/x11_close.py" "$main" || true
sleep 2
echo "$name: done"
