#!/usr/bin/env bash
# The axis range dialog left with Tab, on the built-in simulator on a virtual
# display: the velocity page's chart › "Y axis", the maximum typed as
# -100 (under the minimum) and Tab pressed: the dialog refuses the range at
# once ("The minimum must be less than the maximum.") and the maximum goes
# back to what it held.
#
#   tools/axis_range_tab_shots.sh [build-folder] [screenshot-folder]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core, dbus-x11,
# python3-gi, gir1.2-atspi-2.0).
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
name=axis_range_tab default_shots=axis_range_tab_shots build_folder=1 a11y=1 chart_pictures=1
source "$tools/program_session.sh" "$@"

start_program --page=6
for i in $(seq 40); do xdotool getwindowname "$main" | grep -q -i "velocity" && break; sleep 0.5; done
sleep 2
xdotool windowactivate --sync "$main" 2>/dev/null || true
sleep 1
# The chart's popup menu (the live chart fills the display tab's left part).
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + ${CHART_X:-300})) $((Y + ${CHART_Y:-330})) click 3
sleep 1
shot tab_01_popup
xdotool key y
sleep 2
dlg="$(wait_window "axis range" 10)" || fail "no axis range dialog"
shot tab_02_dialog
# Both ends fixed ("Auto" off), then the maximum field typed over and Tab.
click_in "$dlg" "${AUTO_X:-227}" "${MAX_Y:-54}"
click_in "$dlg" "${AUTO_X:-227}" "${MIN_Y:-89}"
click_in "$dlg" "${MAX_X:-114}" "${MAX_Y:-54}"
xdotool key End $(printf "BackSpace %.0s" $(seq 12))
xdotool type --delay 60 -- "-100"
shot tab_03_typed
xdotool key Tab
sleep 1.5
shot tab_04_after_tab
xdotool key Return
sleep 1
shot tab_05_after_message
echo "$name: done"
