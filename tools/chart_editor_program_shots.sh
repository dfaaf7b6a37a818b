#!/usr/bin/env bash
# The chart editor in the running program on a virtual display: the
# velocity page (page 6) on the built-in simulator; a double click on its
# live chart opens the editor on that chart ("Editing " and the chart's
# title or the page's name, the program's hidden tabs); its series list;
# "Add..." opens the series gallery; Chart › 3D shows the 3D page.
#
#   tools/chart_editor_program_shots.sh [path/to/qmx] [screenshot-folder]
#
# Needs xvfb-run and xdotool; screenshots with tools/x11_shot.py.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
name=chart_editor_program default_shots=""
source "$tools/program_session.sh" "$@"

start_program --page=6
sleep 2
xdotool windowactivate --sync "$main" 2>/dev/null || true
sleep 1
shot velocity_page

# The live chart fills the display tab left of its value table.
click_in "$main" "${CHART_X:-300}" "${CHART_Y:-330}" 2
editor="$(wait_window "^Editing " 10)" || fail "no editor after the double click"
echo "chart_editor_program: editor \"$(xdotool getwindowname "$editor")\""
sleep 1
shot editor_series_list

xdotool windowfocus --sync "$editor" 2>/dev/null || true
xdotool key alt+a
gallery="$(wait_window "^VavIdudu Gallery$" 10)" || fail "no gallery"
sleep 1
shot editor_gallery
xdotool windowfocus --sync "$gallery" 2>/dev/null || true
xdotool key Escape
sleep 1

# Add "Bar" (a double click on its miniature), then Change the new series
# to "Area" the same way.
xdotool windowfocus --sync "$editor" 2>/dev/null || true
xdotool key alt+a
gallery="$(wait_window "^VavIdudu Gallery$" 10)" || fail "no gallery for Add"
sleep 1
click_in "$gallery" "${BAR_X:-176}" "${BAR_Y:-107}" 2
shot editor_bar_added
xdotool windowfocus --sync "$editor" 2>/dev/null || true
xdotool key alt+c
gallery="$(wait_window "^VavIdudu Gallery$" 10)" || fail "no gallery for Change"
sleep 1
shot editor_change_gallery
click_in "$gallery" "${AREA_X:-410}" "${AREA_Y:-107}" 2
shot editor_area_changed

# Chart › 3D: the sub-tab row of the Chart tab.
click_in "$editor" "${TAB3D_X:-74}" "${TAB3D_Y:-34}"
shot editor_3d_page

xdotool windowfocus --sync "$editor" 2>/dev/null || true
xdotool key Escape
sleep 1
echo "chart_editor_program: OK"
/usr/bin/python3 "$tools/x11_close.py" "$main" || true
sleep 2
kill "$pid" 2>/dev/null || true
