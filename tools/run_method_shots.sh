#!/usr/bin/env bash
# A run is evaluated by the method it was measured with, on a virtual display
# against the head emulator, in English, printed into a PDF file
# (QMX_PDF_PRINTER as the only printer) and read back with pdftotext:
#   1. a short linear run stopped and saved (run.dt2: the header the files
#      below take);
#   2. Edit › Configuration › Positioning: "Pilgrim step 1", Yes, Apply;
#   3. a linear file of two complete cycles and a third stopped on its way
#      back (six targets 10 mm apart, values differing per target and cycle)
#      opened, reported and printed: the figures are the two complete
#      cycles', target by target, worked out by hand beside the print
#      (tests/evaluation/iso230_oracle.py), and the report says the run was
#      evaluated as a linear one;
#   4. a one-way linear file of three cycles, the same: its forward figures.
# Each PDF's text is kept beside the screenshots (rm_*.png, rm_*.txt).
#
#   tools/run_method_shots.sh [build-folder] [screenshot-folder]
#
# Needs xvfb-run, xdotool, poppler-utils, python3 with numpy and the
# accessibility bus (at-spi2-core, dbus-x11, python3-gi, gir1.2-atspi-2.0).
# Takes about two minutes: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=run_method default_shots=run_method_shots build_folder=1 a11y=1 pdf_printer=1 chart_pictures=1
xvfb_options="-dpi 96" shot_prefix=rm_
settings='Positioning_Cycles_Number=3\nStop_Every_Cycle=1\nPositioning_One_Way_Measurement=0\nPositioning_Method=0\n'
source "$tools/program_session.sh" "$@"

# The cycles of a linear file (JSON as read_points prints them; a
# positioning file holds its deviations in µm): six targets, the readings
# differing per target and cycle; the third cycle of "stopped_back" holds
# the backward values of its last two targets only, "one_way" none.
linear_cycles() {
    /usr/bin/python3 - "$@" <<'EOF'
import json, sys
kind = sys.argv[1]
def fwd(c, j): return (0.8 * j - 0.09 * j * j + 1.3 * c + 0.37 * ((c * 7 + j * 3) % 5))
def bwd(c, j): return fwd(c, j) - (2.5 - 0.4 * j + 0.61 * ((c * 5 + j * 2) % 3))
cycles = []
for c in range(3):
    cycle = []
    for j in range(6):
        if kind == "one_way": back = None
        elif kind == "stopped_back" and c == 2 and j < 4: back = None
        else: back = bwd(c, j)
        cycle.append([10.0 * j, fwd(c, j), back])
    cycles.append(cycle)
print(json.dumps(cycles))
EOF
}
# The figures of the cycles holding every backward value (all of them for a
# one-way file: its forward figures), µm with one decimal.
by_hand() {
    /usr/bin/python3 - "$tools/../tests/evaluation" "$1" <<'EOF'
import json, sys
sys.path.insert(0, sys.argv[1])
from iso230_oracle import figures
cycles = json.loads(sys.argv[2])
one_way = all(p[2] is None for c in cycles for p in c)
full = [c for c in cycles if one_way or all(p[2] is not None for p in c)]
fwd = [[p[1] for p in c] for c in full]
bwd = fwd if one_way else [[p[2] for p in c] for c in full]
f = figures(fwd, bwd, 3.0)
keys = ("A_fwd", "R_fwd", "E_fwd") if one_way else ("A", "R", "E", "A_fwd", "R_fwd", "E_fwd", "B")
for key in keys:
    print(f"{key} {f[key]:.1f}")
EOF
}
printed_figures() { grep -oE -- '-?[0-9]+\.[0-9]+ µm' "$1" | sed 's/ µm//' | tr '\n' ' '; echo; }
print_now() {
    local what="$1" dialog i
    rm -f "$work/printed.pdf"
    menu "File" "Print..." 0.5
    machine_data_question
    machine_data_question
    dialog="$(wait_window "^Print" 30)" || fail "no print dialog for $what"
    sleep 0.5
    raise_keys "$dialog" Return
    # Written whole when it ends in its end-of-file mark.
    for ((i = 0; i < 300; i++)); do
        tail -c 32 "$work/printed.pdf" 2>/dev/null | grep -q '%%EOF' && break
        sleep 0.2
    done
    tail -c 32 "$work/printed.pdf" 2>/dev/null | grep -q '%%EOF' || fail "nothing printed for $what"
    cp "$work/printed.pdf" "$shots/rm_$what.pdf"
    pdftotext -layout "$work/printed.pdf" "$shots/rm_$what.txt"
    echo "$name: $what printed figures: $(printed_figures "$shots/rm_$what.txt")"
}
# A method button of the configuration dialog ($conf) at ($2, $3) clicked:
# the question over a run held answered Yes when it comes; the method
# picture the choice shows waited for, photographed ($1) and closed.
choose_method() {
    local i picture=""
    wait_text "Measuring method" 20 || fail "no positioning tab in the configuration dialog"
    click_in "$conf" "$2" "$3"
    for ((i = 0; i < 60; i++)); do
        if find_at "push button" "Yes" >/dev/null 2>&1; then
            snap "$1_question"
            press "push button" "Yes" 0.5
        fi
        picture="$(method_picture "$conf")" && break
        sleep 0.5
    done
    [[ -n "$picture" ]] || fail "no method picture after the method's button"
    shot "$1"
    /usr/bin/python3 "$tools/x11_close.py" "$picture" || true
    wait_gone "id:$picture" 20 || fail "the method picture stays"
}
# The configuration dialog's Apply. A list method over the generated
# targets turns the menu's "Targets from list" on, whose target list dialog
# comes up inside the Apply: its own Apply takes the list as it stands. Done
# when both windows have gone.
apply_configuration() {
    local at i
    at="$(seek find "Configuration" "push button" "Apply")" || fail "no Apply in the configuration dialog"
    xdotool mousemove $at click 1
    for ((i = 0; i < 300; i++)); do
        shown "^Configuration$" || return 0
        if shown "^Target points$"; then
            wait_text "Delete all" 20 || fail "the target list shows no buttons"
            snap "${1:-}target_list"
            at="$(seek find "Target points" "push button" "Apply")" || fail "no Apply in the target list"
            [[ "$(seek state "Target points" "push button" "Apply")" == enabled ]] ||
                fail "the target list's Apply is disabled (an empty list)"
            xdotool mousemove $at click 1
            wait_gone "^Target points$" 20 || fail "the target list stays open after its Apply"
        fi
        sleep 0.1
    done
    fail "the configuration dialog stays open after its Apply"
}
report_shot() {
    local at
    press "push button" "Report" 3
    if at="$(find_at "push button" "OK")"; then
        xdotool mousemove $at click 1
        sleep 3
    fi
    snap "$1"
}

# 1. A short linear run, saved: the header of the files below.
start_emulator --motion 6 3 "$work/go" --dwell 2500 --cycle-pause 30000
start_program
sleep 8
xdotool windowactivate --sync "$main" 2>/dev/null || true
press "push button" "Positioning" 4
press "push button" "Start" 3
touch "$work/go"
sleep 10
press "push button" "Stop" 3
wait_button "Next" 15 || fail "no Next after Stop"
menu "File" "Save as"
machine_data_question
machine_data_if_asked
file_dialog_enter "^Positioning files" "$work/run.dt2"
machine_data_if_asked
[[ -s "$work/run.dt2" ]] || fail "no file saved"
read_points "$work/run.dt2" >"$shots/rm_run_points.json"

# 2. Pilgrim step 1 for the next run.
menu "Edit" "Configuration..." 2
conf="$(wait_window "^Configuration" 10)" || fail "no configuration dialog"
choose_method 01_pilgrim_chosen "${METHOD_X:-112}" "${METHOD_Y:-96}"
apply_configuration 02_
# The run saved: nothing to ask, the page starts afresh.
machine_data_question
snap 02_pilgrim_applied

# 3. and 4. Linear files opened and reported under pilgrim step 1.
for kind in stopped_back one_way; do
    cycles="$(linear_cycles "$kind")"
    echo "$cycles" >"$shots/rm_${kind}_points.json"
    write_points "$work/run.dt2" "$work/$kind.dt2" "$cycles"
    by_hand "$cycles" | tee "$shots/rm_${kind}_by_hand.txt"
    menu "File" "Open"
    file_dialog_enter "^Positioning files" "$work/$kind.dt2"
    # A file read shows its cycles as the run's browser does.
    wait_button "Report" 20 || fail "$kind: no browser of the file's cycles"
    snap "03_${kind}_opened"
    report_shot "04_${kind}_report"
    grep -q "Evaluated as a linear run" "$shots/rm_04_${kind}_report.txt" &&
        echo "$name: $kind: the report says it was evaluated as a linear run" ||
        echo "$name: $kind: NO line on the method it was evaluated by"
    print_now "05_${kind}_print"
    press "push button" "Back" 2
    press "push button" "Menu" 2
    machine_data_question
    press "push button" "Positioning" 4
done

echo quit >&7
/usr/bin/python3 "$tools/x11_close.py" "$main" || true
sleep 2
echo "$name: done"
