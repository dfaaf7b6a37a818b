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


# shellcheck source=rotary_session.sh
source "$tools/rotary_session.sh"
measure_rotary_run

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
