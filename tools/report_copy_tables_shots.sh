#!/usr/bin/env bash
# The positioning tables list what the report evaluates, shown on a virtual
# display against the head emulator, in English, on a machine without a
# printer: a three-axis run (the page's 1D/3D list set to "3D") whose first
# cycle ends, whose second is stopped on its way; "&Browse", then Edit ›
# "Measurement table" and its "&Print" into "Print to file (PDF)"; the run
# saved as a .dt2 file and opened again, and that three-axis file's table
# printed the same way (its "Y" and "Z" tabs photographed). Each PDF is read
# back with pdftotext and kept beside the screenshots with its text; the
# rows of every axis are checked: the report's cycles only (the stopped
# cycle left out) and the targets, 2 mm apart, in the target column.
#
#   tools/report_copy_tables_shots.sh [build-folder] [screenshot-folder]
#
# Needs xvfb-run, xdotool, poppler-utils and the accessibility bus
# (at-spi2-core, dbus-x11, python3-gi, gir1.2-atspi-2.0). About five
# minutes: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=report_copy_tables default_shots=report_copy_tables_shots build_folder=1 a11y=1 chart_pictures=1
xvfb_options="-dpi 96" shot_prefix=rct_
settings='Positioning_Cycles_Number=2\nStop_Every_Cycle=1\n'
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"

# The table page's "&Print" into "Print to file (PDF)": the print dialog
# (no printer: the PDF file offered), its OK, the file asked for; the PDF's
# text kept as $1.txt and checked.
print_table() {
    local what="$1" dialog pdf="$work/$1.pdf"
    press "push button" "Print" 0.5
    dialog="$(wait_window "^Print" 30)" || fail "no print dialog for $what"
    sleep 1
    shot "${what}_print_dialog"
    raise_keys "$dialog" Return
    file_dialog_enter "^Print to file \(PDF\)$" "$pdf"
    [[ -s "$pdf" ]] || fail "nothing printed for $what"
    cp "$pdf" "$shots/rct_$what.pdf"
    pdftotext -layout "$pdf" "$shots/rct_$what.txt"
    echo "$name: $what: $(pdfinfo "$pdf" | grep -E '^Pages' | tr -s ' ')"
    /usr/bin/python3 - "$shots/rct_$what.txt" <<'EOF' || fail "$what: the printed rows are not the report's"
import re, sys
text = open(sys.argv[1]).read()
row = re.compile(r"^\s*(\d+)\s+(-?\d+\.\d+)\s+(-?\d+\.\d+|--)\s+(-?\d+\.\d+|--)\s*$")
axis, tables = 0, {}
for line in text.splitlines():
    if "Measurement table - positioning" in line:
        axis = 3 if "axis 3" in line else 2 if "axis 2" in line else 1
    m = re.search(r"Cycle no\.:\s*(\d+)", line)
    if m and axis:
        tables.setdefault(axis, []).append([])
        continue
    m = row.match(line)
    if m and axis and tables.get(axis):
        tables[axis][-1].append(m.groups())
ok = True
for axis, cycles in sorted(tables.items()):
    points = [len(c) for c in cycles]
    targets = [r[1] for c in cycles for r in c]
    stray = [t for t in targets if abs(float(t) / 2 - round(float(t) / 2)) > 1e-9]
    print(f"axis {axis}: {len(cycles)} cycle(s) of {points} points; targets {sorted(set(targets), key=float)}")
    if stray:
        print(f"axis {axis}: not targets in the target column: {stray}")
        ok = False
    if any(r[3] == "--" for c in cycles for r in c):
        print(f"axis {axis}: a row without its backward value (a cycle the report left out)")
        ok = False
if sorted(tables) != [1, 2, 3] or len({len(c) for c in tables.values()}) != 1:
    print(f"not three axes of as many cycles: {sorted(tables)}")
    ok = False
sys.exit(0 if ok else 1)
EOF
}

start_emulator --motion 6 2 "$work/go" --dwell 8000 --cycle-pause 10000 --lead-hold 8000
start_program --page=3
sleep 8
xdotool windowactivate --sync "$main" 2>/dev/null || true
three_axes
shot 01_three_axes
press "push button" "Start" 3
touch "$work/go"
# The first cycle to its end, the second started and stopped on its way.
for ((i = 0; i < 400; i++)); do
    find_at "push button" "Next" >/dev/null 2>&1 && break
    sleep 0.5
done
find_at "push button" "Next" >/dev/null 2>&1 || fail "the first cycle did not end"
shot 02_first_cycle_ended
press "push button" "Next" 1
sleep "${STOP_AFTER:-45}"
shot 03_second_cycle_running
press "push button" "Stop" 3
wait_button "Browse" 15 || fail "no cycle buttons after Stop"
shot 04_stopped

press "push button" "Browse" 3
shot 05_browsed
menu "Edit" "Measurement table"
shot 06_stopped_table
print_table stopped_run_table
press "push button" "Back" 2

menu "File" "Save as"
machine_data_question
machine_data_if_asked
file_dialog_enter "^Positioning files" "$work/three_axes.dt2"
machine_data_if_asked
[[ -s "$work/three_axes.dt2" ]] || fail "no file saved"
cp "$work/three_axes.dt2" "$shots/rct_three_axes.dt2"

menu "File" "Open"
file_dialog_enter "^Positioning files" "$work/three_axes.dt2"
shot 07_reopened
menu "Edit" "Measurement table"
shot 08_file_table_x
press "page tab" "Y" 1.5
shot 08_file_table_y
press "page tab" "Z" 1.5
shot 08_file_table_z
print_table three_axis_file_table
echo "$name: done"
/usr/bin/python3 "$tools/x11_close.py" "$main" || true
sleep 2
