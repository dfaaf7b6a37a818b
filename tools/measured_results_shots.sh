#!/usr/bin/env bash
# Results that are what was measured, on a virtual display with the built-in
# simulator, in English. The simulated axis moves by the simulator's distance
# track bar (its arrow keys: 13 steps are about 2 mm).
#
#   one_way      a linear run measured forward only over the targets 0/2/4
#                (loaded from a points file), two cycles, the second stopped
#                after 0 and 2: its report, its measurement table and its
#                compensation table (Absolute, then SIEMENS);
#   pilgrim      pilgrim step 3 over a descending list 0/-2/-4 (loaded from
#                a points file), two cycles, measured to its end: the extra
#                target lies at -6, so -4's backward approach comes from
#                beyond it; the cycles browsed and the report;
#   pitch_yaw    a pitch/yaw line of three stations, the readout not zeroed
#                at the first, the axis not moved: every deviation 0.
#
#   tools/measured_results_shots.sh [path/to/qmx] [screenshot-folder] [part...]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core,
# dbus-x11, python3-gi, gir1.2-atspi-2.0). A few minutes: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
name=measured_results default_shots=measured_results_shots a11y=1
parts="${*:3}"
[[ "${1:-}" == "--inner" ]] && parts="${*:4}"
parts="${parts:-one_way pilgrim pitch_yaw}"

# Each part starts the program afresh with its own settings.
part_settings() {
    case "$1" in
        one_way) settings='Positioning_One_Way_Measurement=1\nPositioning_Cycles_Number=2\nPositioning_Method=0\n' ;;
        pilgrim) settings='Positioning_One_Way_Measurement=0\nPositioning_Cycles_Number=2\nPositioning_Method=3\n' ;;
        pitch_yaw) settings='Straightness_Method=3\nAngle_Unit=0\n' ;;
    esac
}
settings=""
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"

sim=""
track_focused=""
# The simulator's window, below the main window's buttons at the right.
simulator() {
    sim="$(wait_window "^Simulator$" 30)" || fail "no simulator window"
    xdotool windowmove "$sim" 880 620
    sleep 0.7
    track_focused=""
}
# The distance track bar takes the keys: a click on its handle (in the
# middle while the axis is at 0) the first time; later the simulator's window
# brought to the front gives them back to it.
focus_track() {
    if [[ -z "$track_focused" ]]; then
        click_in "$sim" 300 361
        track_focused=1
    else
        xdotool windowactivate --sync "$sim" 2>/dev/null || true
    fi
    sleep 0.3
}
# $1 Left or Right, $2 steps, then a rest of $3 s (default 4: the point is taken).
track() {
    local k
    focus_track
    for ((k = 0; k < $2; k++)); do xdotool key "$1"; done
    sleep "${3:-4}"
}
stop_program() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    sleep 1
}
points_file() {
    printf '%s\n' "${@:2}" >"$1"
}
targets_from_list() {
    menu "Measurement" "Targets from list" 2
    wait_window "^Target points$" 10 >/dev/null || fail "no target points dialog"
}
# The targets $3... written to the file $2, loaded from it in the target
# points dialog, shot as $1 and applied.
targets_applied() {
    points_file "$2" "${@:3}"
    targets_from_list
    press "push button" "Load" 1.5
    file_dialog_enter "^Target point files" "$2"
    shot "$1"
    press "push button" "Apply" 1.5
}
# The program started afresh for part $1 with its settings, on page $2, the
# simulator placed and the main window in front.
start_part() {
    part_settings "$1"
    write_settings
    start_program --page="$2"
    sleep 6
    simulator
    xdotool windowactivate --sync "$main" 2>/dev/null || true
}

one_way() {
    start_part one_way 3
    targets_applied one_way_01_targets "$work/up.txt" 0 2 4
    press "push button" "Start" 3
    # Cycle 1: the zero point, 0, 2, 4, the overrun and back.
    track Left 10 2
    track Right 10
    track Right 13
    track Right 13
    track Right 13 3
    track Left 39 3
    # Cycle 2: the zero point, 0, 2, then Stop.
    track Left 10 2
    track Right 10
    track Right 13
    shot one_way_02_stopped_mid_cycle
    press "push button" "Stop" 3
    wait_button "Report" 15 || fail "no cycle buttons after Stop"
    press "push button" "Report" 3
    if at="$(find_at "push button" "OK")"; then
        shot one_way_03a_evaluation_question
        xdotool mousemove $at click 1
        sleep 3
    fi
    shot one_way_03_report
    texts >"$shots/one_way_03_report.txt" 2>&1 || true
    press "push button" "Back" 3
    menu "Edit" "Measurement table"
    shot one_way_04_table
    press "push button" "Back" 2
    menu "File" "Compensation table" 2
    machine_data_question one_way_05a_machine_data_question
    wait_window "^Choose the data format|format" 10 >/dev/null || true
    sleep 1
    shot one_way_05_compensation_absolute
    # SIEMENS: the format list's third item.
    if at="$(find_at "combo box" "Absolute")"; then
        xdotool mousemove $at click 1
        sleep 0.7
        xdotool key Down Down Return
        sleep 1.5
        shot one_way_06_compensation_siemens
        xdotool mousemove $at click 1
        sleep 0.7
        xdotool key Down Down Down Return
        sleep 1.5
        shot one_way_07_compensation_heidenhain
    fi
    stop_program
}

pilgrim() {
    start_part pilgrim 3
    targets_applied pilgrim_01_targets "$work/down.txt" 0 -2 -4
    press "push button" "Start" 3
    # Descending: forward is towards minus. Target 0 twice, from above.
    track Right 10 2
    track Left 10
    track Right 10 2
    track Left 10
    # Each further target t per cycle: forward to t, back to the one before.
    # -2: 0 -> -2 -> 0, twice.
    track Left 13; track Right 13
    track Left 13; track Right 13
    # -4: 0 -> -4 -> -2, then -2 -> -4 -> -2.
    track Left 26; track Right 13
    track Left 13; track Right 13
    # The extra target -6: -2 -> -6 -> -4, then -4 -> -6 -> -4.
    track Left 26; track Right 13
    shot pilgrim_02_extra_target
    track Left 13; track Right 13
    sleep 2
    shot pilgrim_03_finished
    wait_button "Report" 15 || press "push button" "Stop" 3
    xdotool key Escape
    # The cycles as measured, then the report (too few targets: OK).
    press "push button" "Browse" 3
    shot pilgrim_04_browsed
    press "push button" "Report" 3
    if at="$(find_at "push button" "OK")"; then
        xdotool mousemove $at click 1
        sleep 3
    fi
    shot pilgrim_05_report
    stop_program
}

pitch_yaw() {
    start_part pitch_yaw 7
    menu "Measurement" "Manual capture" 1
    # The readout away from zero, and not zeroed.
    track Right 25 2
    shot pitch_yaw_01_not_zeroed
    press "push button" "Start" 3
    for i in 1 2 3; do
        press "push button" "Accept point" 3
    done
    shot pitch_yaw_02_three_stations
    press "push button" "Stop" 3
    shot pitch_yaw_03_evaluated
    texts >"$shots/pitch_yaw_03_evaluated.txt" 2>&1 || true
    stop_program
}

for p in $parts; do
    "$p"
done
echo "$name: done"
