#!/usr/bin/env bash
# "1,5" typed into the chart editor's data grid during a positioning run, on
# a virtual display against the head emulator: the first value cell of
# "Forward" is typed over and left with Return. Run it once per language,
# the locale giving the separators the grid shows and reads:
#
#   LANGUAGE_SETTING=en LC_ALL=en_US.UTF-8 tools/grid_decimal_comma_shots.sh build shots/en
#   LANGUAGE_SETTING=pl LC_ALL=pl_PL.UTF-8 tools/grid_decimal_comma_shots.sh build shots/pl
#
# (a locale the system lacks can be made with localedef and named by
# LOCPATH). Where the comma groups thousands, "1,5" is refused with a message
# and the cell keeps its value; where it is the decimal separator the cell
# takes 1.5. Needs what tools/chart_grid_live_shots.sh needs.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=grid_decimal_comma
default_shots=grid_decimal_comma_shots
language="${LANGUAGE_SETTING:-en}"
# shellcheck source=live_run_session.sh
source "$tools/live_run_session.sh" "$@"

run_into_editor_data
shot grid_01_points

# The first value cell of "Forward" lies 183 pixels right of the "Data"
# tab's middle and 84 below it (see tools/chart_grid_live_shots.sh).
read -r tx ty <<<"$(seek find "Editing " "page tab" "Data")" || fail "no Data tab"
xdotool mousemove "$((tx + 183))" "$((ty + 84))" click 1
sleep 0.5
xdotool type --delay 80 "1,5"
shot grid_02_typed
xdotool key Return
sleep 1.5
shot grid_03_left
# A refusal, when there is one, is the message box over the grid in this
# last shot.
echo "$name: done"
