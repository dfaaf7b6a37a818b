#!/usr/bin/env bash
# The chart editor's Data tab during a positioning run, on a virtual display
# against the head emulator, in English. A double click on the live chart
# opens the editor; on "Data": the run's points as the tab opens, then again
# after more points were accepted with the tab open; a value typed into the
# first point's cell; the second point made a null point by clearing its
# cell; the colours column shown. The grid sits below the tool bar whose
# "Copy" button is found on the accessibility bus; its cells are reached with
# the keyboard from the first one clicked.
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


press "push button" "Start" 3
touch "$work/go"
sleep "${FIRST_WAIT:-8}"
click_in "$main" "${CHART_X:-300}" "${CHART_Y:-330}" 2
editor="$(wait_window "^Editing PozycjonowanieWykresChart$" 10)" || fail "no editor after the double click"
sleep 1
xdotool windowfocus --sync "$editor" 2>/dev/null || true

press_in "page tab" "Data" 2
shot grid_01_points
sleep "${MORE_WAIT:-12}"
shot grid_02_more_points

# The grid starts 16 pixels below the tool bar's "Copy" button, whose left
# side is 140 pixels right of the grid's; the first data cell of the first
# value column is the third column, third row (two header rows).
read -r cx cy <<<"$(seek find "Editing " "push button" "Copy")" || fail "no Copy button"
gx=$((cx - 165))
gy=$((cy + 16))
xdotool mousemove "$((gx + 64 * 2 + 30))" "$((gy + 17 * 2 + 8))" click 1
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
press_in "push button" "C" 1.5
shot grid_05_colours
echo "$name: done"
