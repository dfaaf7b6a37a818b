#!/usr/bin/env bash
# File › Compensation table after a rotary positioning run, on a virtual
# display in English against the head emulator on a stand-in rotary table
# (the run as tools/rotary_run_shots.sh measures it: one cycle of six angles
# 2 degrees apart). The File menu shows "Compensation table..." greyed
# while the linear items beside it are offered; the route dialog on the
# rotary axis C reads its lengths in degrees.
#
#   tools/rotary_compensation_shots.sh [build-folder] [screenshot-folder]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core,
# dbus-x11, python3-gi, gir1.2-atspi-2.0). About two minutes: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=rotary_compensation default_shots=rotary_compensation_shots build_folder=1 a11y=1 chart_pictures=1 shot_prefix=rotcomp_
settings='Rotary_Cycles_Number=1\n'
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"


start_emulator --rotary-table 10 --motion 6 1 "$work/go" --dwell 4000
table=""
for ((i = 0; i < 50; i++)); do
    table="$(sed -n 's/^ROTARY //p' "$work/emu.out" | head -n1)"
    [[ -n "$table" ]] && break
    sleep 0.1
done
[[ -n "$table" ]] || fail "the emulator gave no rotary table"
# The table's line as serial port 1 (the "COM1" a search lists for ttyS0).
export QMX_COMM_PORTS="1=$table"
start_program
sleep 5

# The rotary page first: its Start is greyed while the link is not valid.
press "push button" "Rotary positioning" 4
shot 01_rotary_page_no_link

# Configuration › Rotary table › Connection: Search, then Connect.
menu "Edit" "Configuration"
dialog="$(wait_window "^Configuration$" 10)" || fail "no configuration dialog"
press "page tab" "Rotary table" 1
press "push button" "Search" 1.5
press "push button" "Connect" 3
shot 02_table_connected
texts >"$shots/rotary_02_table_connected.txt" 2>&1 || true
press "push button" "Apply" 3

# The readout page, its type list on "Rotary table" (the last entry).
press "push button" "Menu" 2
press "push button" "Linear measurements" 5
at="$(find_at "combo box" "Distance")" || fail "no type list on the readout page"
xdotool mousemove $at click 1
sleep 0.7
xdotool key End Return
sleep 2
shot 03_readout_rotary_type

# The link button stands left of "+5°" in the group; the calibration turns
# the table one step each way and takes about 15 s.
at="$(find_at "push button" "+5°")" || fail "no rotary group on the readout page"
read -r x y <<<"$at"
xdotool mousemove $((x - 94)) "$y" click 1
sleep 3
shot 04_calibrating
sleep 16
shot 05_calibrated

# The rotary page: Start is enabled now; one cycle is measured.
press "push button" "Menu" 2
press "push button" "Rotary positioning" 5
shot 06_rotary_page_linked
press "push button" "Start" 3
touch "$work/go"
sleep 25
shot 07_running
wait_button "Report" 60 || fail "the run did not end"
shot 08_measured
texts >"$shots/rotary_08_measured.txt" 2>&1 || true

# The File menu after the run: the compensation table greyed.
state() { /usr/bin/python3 "$tools/shown_texts.py" seek "$pid" state "QMX50" "menu item" "$1"; }
xdotool windowactivate --sync "$main" 2>/dev/null || true
press "menu item" "File" 1
shot 12_file_menu
for item in "Save" "Export..." "Generate route..." "Compensation table..."; do
    echo "$name: $item: $(state "$item" || echo "not found")" | tee -a "$shots/rotcomp_12_file_menu_states.txt"
done
[[ "$(state "Compensation table...")" == disabled ]] || fail "the compensation table is offered for a rotary run"
xdotool key Escape
sleep 0.7

# The route dialog, its axis list on C (the sixth letter).
menu "File" "Generate route..." 2
dialog="$(wait_window "^Route generation" 10)" || fail "no route dialog"
at="$(find_at "combo box" "X")" || fail "no axis list"
xdotool mousemove $at click 1
sleep 0.7
xdotool key Down Down Down Down Down Return
sleep 1
shot 13_route_axis_c
texts >"$shots/rotcomp_13_route_axis_c.txt" 2>&1 || true
echo "$name: done"
