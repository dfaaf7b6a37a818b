#!/usr/bin/env bash
# The flatness family's files on the simulator, on a virtual display, in
# English. A squareness run in Wollaston optics (its two lines opened from
# Wollaston line files) is saved; the page is then set to 3D with
# "horizontal" chosen on both axes; a Wollaston line file offered to that 3D
# run is refused with both optics named; the file opened again: the page
# shows Wollaston, both axes vertical, the slopes and the angle the run had.
# A squareness file of an earlier version (a stale "3" variant) is opened
# and the operator is told that it records no optics. Then a map: line 1
# measured live (Start, some seconds, Stop); a 3D line file offered as line 2
# is refused with both optics named (a map's lines are angular, and its file
# records one method for all of them); line 2 opened from an angular line
# file of another day, operator and machine; the map is printed into a PDF
# (read back with pdftotext: the run's header, not the file's) and exported.
# The files written are read back here.
#
#   tools/twoline_files_shots.sh [program] [screenshot-folder]
#
# Needs xvfb-run, xdotool, pdftotext and the accessibility bus (at-spi2-core,
# dbus-x11, python3-gi, gir1.2-atspi-2.0). A few minutes: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=twoline_files default_shots=twoline_files_shots a11y=1 pdf_printer=1 shot_prefix=twoline_
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"

flat_model="$tools/../tests/modes/run/flatness_files.py"
line_model="$tools/../tests/modes/run/straightness_dt4.py"

# The page's method list set to item $1 (0 Wollaston, 1 3D).
method_item() {
    local at
    at="$(find_at "combo box" "Wollaston" 2>/dev/null || find_at "combo box" "3D")" || fail "no method list"
    xdotool mousemove $at click 1
    sleep 0.7
    if [[ "$1" == 0 ]]; then xdotool key Up Up Return; else xdotool key Down Down Return; fi
    sleep 1.5
}
# A line file opened into line $1 from its line page.
line_from_file() {
    line_selector "$1"
    press "push button" "Measure" 2
    menu "File" "Open"
    file_dialog_enter "^Straightness files" "$2"
    press "push button" "Back" 2
}
# The texts shown on the flatness page, kept beside the screenshots.
page_texts() { texts >"$shots/${shot_prefix}$1.txt" 2>&1 || true; }

# Two Wollaston lines (no horizontal deviation); a 3D line; an earlier
# version's squareness file with a straightness file's variant left in it.
/usr/bin/python3 "$line_model" write "$work/sq1.dt4" 2 0,0,0 100,2,0 200,5,0 300,6,0
/usr/bin/python3 "$line_model" write "$work/sq2.dt4" 2 0,0,0 100,-1,0 200,-4,0 300,-3,0
/usr/bin/python3 "$line_model" write "$work/line3d.dt4" 3 0,0,0 100,4,1.5 200,6,2.5 300,2,1
/usr/bin/python3 "$line_model" write "$work/lineang.dt4" 1 0,0,0 100,4,0 200,6,0 300,2,0
/usr/bin/python3 "$flat_model" writevariant "$work/earlier.dt6" 3 'methode: 0; axis number (h/v): 3 / 3' \
    0:0,0,0 0:100,2,0 0:200,5,0 1:0,0,0 1:100,-1,0 1:200,-4,0

start_program
sleep 4
xdotool windowactivate --sync "$main" 2>/dev/null || true

# ---- a Wollaston squareness, saved ----
mode_button "Squareness"
method_item 0
line_from_file 1 "$work/sq1.dt4"
line_from_file 2 "$work/sq2.dt4"
shot 01_wollaston_measured
page_texts 01_wollaston_measured
menu "File" "Save"
machine_data_question
file_dialog_enter "^Squareness files" "$work/square.dt6"
[[ -s "$work/square.dt6" ]] || fail "the squareness file not written"
echo "$name: variant of the squareness file: $(/usr/bin/python3 "$flat_model" variant "$work/square.dt6")"
shot 02_wollaston_saved

# ---- the page set to 3D, "horizontal" on both axes ----
method_item 1
# Every "horizontal" button shown, one "x y" a line.
all_horizontal() {
    /usr/bin/python3 - "$tools" "$pid" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import shown_texts as s
app = s.find_application(int(sys.argv[2]))
hits = []
def visit(node):
    if node.get_role_name() == "radio button" and s.plain(node.get_name() or "") == "horizontal":
        box = node.get_extents(s.Atspi.CoordType.SCREEN)
        hits.append(f"{box.x + box.width // 2} {box.y + box.height // 2}")
for window in s.windows(app):
    s.walk(window, visit)
print("\n".join(hits))
PY
}
all_horizontal >"$work/horizontal.txt" || true
echo "$name: horizontal buttons at: $(tr '\n' ';' <"$work/horizontal.txt")"
# Not on the bus: where the page lays them out.
[[ -s "$work/horizontal.txt" && "$(wc -l <"$work/horizontal.txt")" -ge 2 ]] || printf '415 50\n415 323\n' >"$work/horizontal.txt"
while read -r x y; do
    [[ -n "$x" ]] && xdotool mousemove "$x" "$y" click 1 && sleep 1
done <"$work/horizontal.txt"
shot 03_page_3d_horizontal
page_texts 03_page_3d_horizontal
# A Wollaston line is no line of a 3D run: refused, both optics named.
line_selector 1
press "push button" "Measure" 2
menu "File" "Open"
file_dialog_enter "^Straightness files" "$work/sq1.dt4"
box="$(wait_window "^Error$" 5)" || fail "no word about a Wollaston line offered to a 3D run"
sleep 0.5
snap 03_wollaston_line_refused_in_3d
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key Return
sleep 1
press "push button" "Back" 2

# ---- the file opened again ----
menu "File" "Open"
file_dialog_enter "^Squareness files" "$work/square.dt6"
sleep 1
shot 04_wollaston_reopened
page_texts 04_wollaston_reopened
menu "File" "Export"
machine_data_question
file_dialog_enter "Export" "$work/square.txt"
head -n 1 "$work/square.txt" | tee "$shots/${shot_prefix}square_export_head.txt"

# ---- an earlier version's file: read under the method in force, and said ----
menu "File" "Open"
file_dialog_enter "^Squareness files" "$work/earlier.dt6"
box="$(wait_window "^Warning$" 5)" || fail "no word about a file without optics"
sleep 0.5
shot 05_earlier_file_note
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key Return
sleep 1.5
shot 06_earlier_file_read

# ---- a map: a live line, then a 3D line from a file of another day ----
press "push button" "Menu" 2
machine_data_question
mode_button "Flatness"
line_selector 1
press "push button" "Measure" 2
find_at "push button" "Start" >/dev/null 2>&1 || press "push button" "New" 2
press "push button" "Start" 12
shot 07_map_line1_live
press "push button" "Stop" 3
shot 08_map_line1_stopped
press "push button" "Back" 2
# The 3D line is no line of an angular map: refused, both optics named.
line_selector 2
press "push button" "Measure" 2
menu "File" "Open"
file_dialog_enter "^Straightness files" "$work/line3d.dt4"
box="$(wait_window "^Error$" 5)" || fail "no word about a line of other optics"
sleep 0.5
snap 09_map_3d_line_refused
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key Return
sleep 1
press "push button" "Back" 2
line_from_file 2 "$work/lineang.dt4"
shot 09_map_two_lines
press "push button" "Print" 2
# "Add the table of measured points to the report?": No.
sleep 2
if find_at "push button" "No" >/dev/null 2>&1; then shot 10_map_print_question; press "push button" "No" 2; fi
dialog="$(wait_window "^Print" 20)" || fail "no print dialog"
sleep 0.5
raise_keys "$dialog" Return
for ((i = 0; i < 100; i++)); do [[ -s "$work/printed.pdf" ]] && break; sleep 0.2; done
sleep 1
[[ -s "$work/printed.pdf" ]] || fail "nothing printed"
cp "$work/printed.pdf" "$shots/${shot_prefix}map_printed.pdf"
pdftotext -layout "$work/printed.pdf" "$shots/${shot_prefix}map_printed.txt"
pdftoppm -r 60 -f 1 -l 1 -singlefile -png "$work/printed.pdf" "$shots/${shot_prefix}11_map_printed_p1"
grep -n "2024-03-05\|Nowak" "$shots/${shot_prefix}map_printed.txt" && fail "the print carries the line file's header"
menu "File" "Export"
machine_data_question
file_dialog_enter "Export" "$work/map.txt"
cp "$work/map.txt" "$shots/${shot_prefix}map_export.txt"
shot 12_map_exported
echo "$name: done"
