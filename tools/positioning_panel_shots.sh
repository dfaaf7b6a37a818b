#!/usr/bin/env bash
# The positioning page's measured panel during a run and the live chart's
# pop-up menu opened inside its plot, on a virtual display against the head
# emulator, in English: Start pressed, the machine let go, the panel shot
# while the display follows the reading; after the run a right click in the
# middle of the chart's plot, the menu shot.
#
#   tools/positioning_panel_shots.sh [build-folder] [screenshot-folder]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core,
# dbus-x11, python3-gi, gir1.2-atspi-2.0). About a minute: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=positioning_panel
default_shots=positioning_panel_shots
# shellcheck source=live_run_session.sh
source "$tools/live_run_session.sh" "$@"

start_run
sleep 4
shot positioning_panel_01_running
sleep 20
shot positioning_panel_02_points
# The live chart fills the tab left of its value table; its plot's middle.
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + ${CHART_X:-300})) $((Y + ${CHART_Y:-420})) click 3
sleep 1.5
shot positioning_panel_03_chart_menu_in_plot
xdotool key Escape
echo "$name: done"
