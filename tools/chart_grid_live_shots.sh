#!/usr/bin/env bash
# The chart editor's Data tab during a positioning run, on a virtual display
# against the head emulator, in English. A double click on the live chart
# opens the editor; on "Data": the run's points as the tab opens, then again
# after more points were accepted with the tab open; a value typed into the
# first point's cell; the second point made a null point by clearing its
# cell; the colours column shown.
#
#   tools/chart_grid_live_shots.sh [build-folder] [screenshot-folder]
#
# Needs xvfb-run, xdotool, python3-pil and the accessibility bus (at-spi2-core,
# dbus-x11, python3-gi, gir1.2-atspi-2.0). About a minute: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=chart_grid_live
default_shots=chart_grid_live_shots
# shellcheck source=live_run_session.sh
source "$tools/live_run_session.sh" "$@"

run_into_editor_data
shot grid_01_points
sleep "${MORE_WAIT:-12}"
shot grid_02_more_points

# The tool bar's speed buttons and the grid's cells are painted by the
# controls themselves (no objects on the accessibility bus): they are reached
# at their places below the "Data" tab, whose middle is found on the bus. The
# first value cell of "Forward" (its Y column, row 0) is 183 pixels right and
# 84 below it, the "C" (colours) button 32 left and 26 below.
read -r tx ty <<<"$(seek find "Editing " "page tab" "Data")" || fail "no Data tab"
xdotool mousemove "$((tx + 183))" "$((ty + 84))" click 1
sleep 0.5
xdotool type --delay 80 "1.25"
xdotool key Return
sleep 1
shot grid_03_typed
xdotool key Down
sleep 0.3
xdotool key F2
sleep 0.3
xdotool key ctrl+a BackSpace Return
sleep 1
shot grid_04_null_point
xdotool mousemove "$((tx - 32))" "$((ty + 26))" click 1
sleep 1.5
shot grid_05_colours
echo "$name: done"
