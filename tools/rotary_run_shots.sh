#!/usr/bin/env bash
# A rotary positioning run through the rotary table's link, shown on a
# virtual display in English against the head emulator, whose reflector
# stands on a stand-in rotary table on a second pseudo-terminal
# (qmx_head_emulator --rotary-table): the configuration's Rotary table tab
# connects the table ("Rotary table connected"); the readout page's type
# list chooses "Rotary table" and its link button calibrates (about 15 s;
# the service page then shows the radius and start angle found); the rotary
# page's Start, greyed before, measures one cycle of six angles 2 degrees
# apart, the table following the axis; File › Save as writes a .dt11 file
# and File › Open reads it back.
#
#   tools/rotary_run_shots.sh [build-folder] [screenshot-folder]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core,
# dbus-x11, python3-gi, gir1.2-atspi-2.0). About two minutes: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=rotary_run default_shots=rotary_run_shots build_folder=1 a11y=1 chart_pictures=1 shot_prefix=rotary_
settings='Rotary_Cycles_Number=1\n'
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"


# shellcheck source=rotary_session.sh
source "$tools/rotary_session.sh"
measure_rotary_run

menu "File" "Save as"
machine_data_question
# The machine data asked before a save: applied as shown.
if wait_window "^Machine data$" 3 >/dev/null; then
    sleep 0.5
    shot 09a_machine_data
    press "push button" "Apply" 2
fi
file_dialog_enter "^Rotary positioning files" "$work/rotary.dt11"
[[ -s "$work/rotary.dt11" ]] || fail "no file saved"
cp "$work/rotary.dt11" "$shots/rotary_run.dt11"
shot 09_saved

menu "File" "Open"
file_dialog_enter "^Rotary positioning files" "$work/rotary.dt11"
shot 10_reopened
menu "Edit" "Measurement table"
shot 11_reopened_table
echo "$name: done"
