#!/usr/bin/env bash
# The chart editor's series groups during a positioning run, on a virtual
# display against the head emulator, in English. The editor's stored options
# have "SeriesGroups" on (as "View Series &Groups" leaves them), so the
# editor opened by a double click on the live chart shows the groups panel
# and its "View" button; "+" makes the group "Measured", a series is dragged
# from the list onto it, and the "View" menu is opened.
#
#   tools/chart_editor_groups_live_shots.sh [build-folder] [screenshot-folder]
#
# Needs what tools/chart_editor_live_shots.sh needs. Not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=chart_editor_groups_live
default_shots=chart_editor_groups_live_shots
export EDITOR_OPTIONS='[SOFTWARE\\Vudare Software\\VezOvodi Rid\\Editor]\nSeriesGroups=1\n'
# shellcheck source=live_run_session.sh
source "$tools/live_run_session.sh" "$@"
start_run
sleep "${FIRST_WAIT:-5}"
open_chart_editor
shot groups_live_01_editor

# "+": the name asked for, typed and confirmed.
press_in "push button" "+" 1.5
xdotool type --delay 40 "Measured"
xdotool key Return
sleep 1
shot groups_live_02_group_added

# "(all)" chosen again, then the list's first series dragged onto the new
# group. The "View" button draws itself (no accessible name), so every place
# is found from the "+" button: the groups list's lines are 12 px high above
# it, the series list's first line below it.
at="$(seek find "Editing " "push button" "+")" || fail "no \"+\" shown"
read -r xp yp <<<"$at"
xdotool mousemove $((xp - 40)) $((yp - ${ALL_DY:-69})) click 1
sleep 0.7
shot groups_live_03_all
xdotool mousemove $((xp - 10)) $((yp + ${ROW_DY:-30})) mousedown 1
for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((xp - 10)) $((yp + ${ROW_DY:-30} - step * 10))
    sleep 0.1
done
xdotool mousemove $((xp - 40)) $((yp - ${GROUP_DY:-57}))
sleep 0.3
xdotool mouseup 1
sleep 1
shot groups_live_04_series_dropped

xdotool mousemove $((xp - 56)) $((yp + 2)) click 1
sleep 1
shot groups_live_05_view_menu
xdotool key Escape
echo quit >&7
sleep 1
