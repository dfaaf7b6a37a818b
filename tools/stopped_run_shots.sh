#!/usr/bin/env bash
# A positioning run stopped half-way keeps every measured point, shown on a
# virtual display against the head emulator, in English: the machine visits
# six targets 2 mm apart; Stop ends the run after its first forward points,
# before any backward value. Then "&Browse" (the browse view lists the
# points), "Re&port" (the evaluation is asked for: OK), File › Export (a
# text file), the measurement table, "&Menu" (the save question: Cancel
# keeps the page), File › Save as (a .dt2 file), whose points are read back
# from its bytes here (header of 1187 bytes, cycle count, per cycle a point
# count and per point target, forward and backward value in µm, no value
# stored as 1e15) and must be the stopped run's; File › Open of that file
# shows the browse view again.
#
#   tools/stopped_run_shots.sh [build-folder] [screenshot-folder]
#   STOP_AFTER=110 tools/stopped_run_shots.sh ...
#
# On a given display instead of a free one (the script runs itself again
# inside xvfb-run otherwise):
#   xvfb-run -n 22 -s "-screen 0 1280x1024x24" tools/stopped_run_shots.sh --inner BUILD SHOTS
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core,
# dbus-x11, python3-gi, gir1.2-atspi-2.0). About two minutes: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=stopped_run default_shots=stopped_run_shots build_folder=1 a11y=1 chart_pictures=1 shot_prefix=stopped_
settings='Positioning_Cycles_Number=2\n'
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"

# The points of a positioning file, one line per point: cycle, point,
# target, forward and backward value in µm ("--" where none was measured).
file_points() {
    /usr/bin/python3 - "$1" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
at = 1187
cycles, = struct.unpack_from("<i", data, at); at += 4
for c in range(cycles):
    points, = struct.unpack_from("<i", data, at); at += 4
    for p in range(points):
        target, xa, xr = struct.unpack_from("<3d", data, at); at += 24
        back = "--" if xr >= 1e14 else f"{xr:.3f}"
        print(f"cycle {c + 1} point {p}: target {target:g} forward {xa:.3f} backward {back}")
print(f"end at {at} of {len(data)} bytes")
EOF
}

start_emulator --motion 6 2 "$work/go" --dwell 4000
start_program --page=3
sleep 6
xdotool windowactivate --sync "$main" 2>/dev/null || true
press "push button" "Start" 3
touch "$work/go"
# Some targets visited forward, then Stop (STOP_AFTER seconds, default 30;
# about 110 stop the second cycle on its way, after a whole first one).
sleep "${STOP_AFTER:-30}"
shot 01_running
press "push button" "Stop" 3
wait_button "Browse" 15 || fail "no cycle buttons after Stop"
shot 02_stopped

press "push button" "Browse" 3
shot 03_browsed
texts >"$shots/stopped_03_browsed.txt" 2>&1 || true

press "push button" "Report" 3
if at="$(find_at "push button" "OK")"; then
    shot 04a_evaluation_question
    xdotool mousemove $at click 1
    sleep 3
fi
shot 04_report
press "push button" "Back" 3

menu "File" "Export"
machine_data_question 05a_machine_data_question
file_dialog_enter "Export" "$work/stopped.txt"
[[ -s "$work/stopped.txt" ]] || fail "no export written"
cp "$work/stopped.txt" "$shots/stopped_export.txt"
shot 05_exported

menu "Edit" "Measurement table"
shot 06_table
press "push button" "Back" 2

# Menu asks before the run goes: Cancel keeps the page.
press "push button" "Menu" 2
box="$(wait_window "^Information$|^Warning$|^Question$|QMX" 5)" || fail "Menu left without the save question"
shot 07_save_question
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key Escape
sleep 1.5
shot 07b_after_cancel

menu "File" "Save as"
machine_data_question 08a_machine_data_question
machine_data_if_asked 06b_machine_data
file_dialog_enter "^Positioning files" "$work/stopped.dt2"
machine_data_if_asked 06b_machine_data
[[ -s "$work/stopped.dt2" ]] || fail "no file saved"
cp "$work/stopped.dt2" "$shots/stopped_run.dt2"
file_points "$work/stopped.dt2" | tee "$shots/stopped_file_points.txt"
shot 08_saved

menu "File" "Open"
file_dialog_enter "^Positioning files" "$work/stopped.dt2"
shot 09_reopened
menu "Edit" "Measurement table"
shot 10_reopened_table
echo "$name: done"
