#!/usr/bin/env bash
# The chart editor's Axis page after a positioning run, on a virtual display
# against the head emulator, in English: once the run has ended a double
# click on the chart opens the editor; on "Axis" the left axis gets the
# limits -10 and 10 through the limit dialog and the increment 2 through
# the increment dialog, and "+" adds a custom axis;
# the chart after the editor closed.
#
#   tools/chart_editor_axis_live_shots.sh [build-folder] [screenshot-folder]
#
# Needs what tools/chart_editor_live_shots.sh needs. Takes about a minute:
# not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=chart_editor_axis
default_shots=chart_editor_axis_shots
# shellcheck source=live_run_session.sh
source "$tools/live_run_session.sh" "$@"
shot live_01_page
start_run
# The zero point and the first target.
sleep "${FIRST_WAIT:-5}"
shot live_02_first_points

# The program writes the live chart's title (cycle and point) at every
# point: the title is edited once the run has ended ("Repeat" shown).
wait_run_end
shot live_03_run_ended

open_chart_editor
press "page tab" "Axis" 1.5
shot axis_01_page

# The left axis' limits through the limit dialog: "Minimum" tab,
# "Change...", the value typed, OK; then the same for the maximum.
limit() {
    press "page tab" "$1" 1
    press "push button" "Change..." 1.5
    wait_window "^$1 " 10 >/dev/null || fail "no limit dialog for the $1"
    shot "axis_$2_dialog"
    xdotool key ctrl+a
    xdotool type --delay 50 -- "$3"
    press "push button" "OK" 1.5
    shot "axis_$2_set"
}
limit Minimum 02_minimum -10
limit Maximum 03_maximum 10

# The increment through its dialog.
press "page tab" "Increment" 1
press "push button" "Change..." 1.5
wait_window "Increment$" 10 >/dev/null || fail "no increment dialog"
shot axis_04_increment_dialog
xdotool key ctrl+a
xdotool type --delay 50 "2"
press "push button" "OK" 1.5
shot axis_05_increment_set

# A custom axis: "+" adds it and the page edits it.
press "push button" "+" 1.5
shot axis_06_custom_added

xdotool windowfocus --sync "$editor" 2>/dev/null || true
xdotool key Escape
sleep 2
shot axis_08_chart_after
echo quit >&7
sleep 1
wait "$emu" 2>/dev/null || true
