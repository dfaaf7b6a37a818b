#!/usr/bin/env bash
set -euo pipefail
# The squareness dialog (Squareness page › Edit › Squareness...) on the
# built-in simulator, on a virtual display, with a line file of each optics
# as the second axis; the first axis is a 3D file. A figure comes only from
# a component the file's optics measured: the angular and the Wollaston
# file give their vertical line, and leave "horizontal" greyed; the 3D file
# gives both. A file asked for a component it does not hold (an angular or
# Wollaston file with "horizontal" chosen) and a pitch or yaw file (angles,
# no line) are refused with the line pages' message, and the axis keeps the
# file shown before it.
#
#   tools/squareness_files_shots.sh [build-folder] [screenshot-folder]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core, dbus-x11,
# python3-gi, gir1.2-atspi-2.0). AXIS2_DX: the second axis' controls' distance
# right of the first's (376 on the 1280-pixel display).
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
name=squareness_files default_shots=squareness_files_shots build_folder=1 a11y=1 chart_pictures=1
source "$tools/program_session.sh" "$@"
py="$tools/../tests/modes/run/straightness_dt4.py"
# Variants: 1 angular, 2 Wollaston, 3 3D, 40 pitch, 41 yaw. The single
# component optics store zeros for the deviation they did not measure.
/usr/bin/python3 "$py" write "$work/x_3d.dt4" 3 0,0,0 50,3.5,1 100,4,-2 150,-1,3 200,6,0
/usr/bin/python3 "$py" write "$work/y_angular.dt4" 1 0,0,0 50,2,0 100,5,0 150,3,0 200,8,0
/usr/bin/python3 "$py" write "$work/y_wollaston.dt4" 2 0,0,0 50,-2,0 100,-3,0 150,-7,0 200,-9,0
/usr/bin/python3 "$py" write "$work/y_3d.dt4" 3 0,0,0 50,1,4 100,2,9 150,2,13 200,3,17
/usr/bin/python3 "$py" write "$work/y_pitch.dt4" 40 0,0,0 50,1.2,0 100,2.5,0 150,3.1,0 200,4.4,0
/usr/bin/python3 "$py" write "$work/y_yaw.dt4" 41 0,0,0 50,0,1.2 100,0,2.5 150,0,3.1 200,0,4.4

start_program --page=10
open_squareness_dialog

dx="${AXIS2_DX:-376}"
# The first axis' control's middle, moved to the second axis when $3 is 2.
at_axis() {
    local at x y
    at="$(seek find "Squareness of axes" "$1" "$2")" || fail "no $1 \"$2\""
    read -r x y <<<"$at"
    [[ "$3" == 2 ]] && x=$((x + dx))
    echo "$x $y"
}
browse() { # axis file shot
    local at
    at="$(at_axis "push button" "Browse..." "$1")"
    xdotool mousemove $at click 1
    sleep 2
    xdotool type --delay 30 "$work/$2"
    xdotool key Return
    sleep 2
    if err="$(wait_window "^Error$" 3)"; then
        shot "$3"
        echo "$name: $2 refused"
        xdotool windowactivate --sync "$err" 2>/dev/null || true
        xdotool key Return
        sleep 1.5
        shot "$3_after"
    else
        shot "$3"
        echo "$name: $2 read"
    fi
}
# The radio buttons are found from the first axis' "Browse..." button: the
# second axis' "vertical" 83 pixels right of it and 54 below, "horizontal"
# 221 right (RADIO_DX, RADIO_DY, RADIO_GAP on another display).
choose() { # vertical|horizontal (of the second axis)
    local x y
    read -r x y <<<"$(at_axis "push button" "Browse..." 1)"
    x=$((x + ${RADIO_DX:-83})) y=$((y + ${RADIO_DY:-54}))
    [[ "$1" == horizontal ]] && x=$((x + ${RADIO_GAP:-138}))
    xdotool mousemove "$x" "$y" click 1
    sleep 1.5
}

browse 1 x_3d.dt4 sqf_00_axis1_3d
choose vertical
browse 2 y_angular.dt4 sqf_01_angular_vertical
browse 2 y_wollaston.dt4 sqf_02_wollaston_vertical
browse 2 y_3d.dt4 sqf_03_3d_vertical
choose horizontal
shot sqf_04_3d_horizontal
# With "horizontal" chosen, files without a horizontal line: refused, the
# 3D file stays.
browse 2 y_wollaston.dt4 sqf_05_wollaston_horizontal_refused
browse 2 y_angular.dt4 sqf_06_angular_horizontal_refused
browse 2 y_pitch.dt4 sqf_07_pitch_horizontal_refused
choose vertical
shot sqf_08_3d_vertical_again
browse 2 y_yaw.dt4 sqf_09_yaw_vertical_refused
browse 2 y_pitch.dt4 sqf_10_pitch_vertical_refused
echo "$name: done"
