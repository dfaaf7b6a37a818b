#!/usr/bin/env bash
# The chart editor during a positioning run, on a virtual display against the
# head emulator, in English: the emulator's machine visits 5 targets 2 mm
# apart forward and back; after the first points a double click on the live
# chart opens the editor on it; Add with the gallery's "Bar" and its "Stack"
# sub-type, Change to "Area", the 3D page (3D on, perspective, rotation
# turned); a live series deleted; the editor
# stays open while the machine goes on; then the chart after the editor
# closed, and the emulator's count of visits made ("motion visits N of M").
#
#   tools/chart_editor_live_shots.sh [build-folder] [screenshot-folder]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core,
# dbus-x11, python3-gi, gir1.2-atspi-2.0). Gallery places can be moved by
# BAR_X/Y, AREA_X/Y. Takes about two minutes: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=chart_editor_live
default_shots=chart_editor_live_shots
# shellcheck source=live_run_session.sh
source "$tools/live_run_session.sh" "$@"
shot live_01_page
start_run
# The zero point and the first target.
sleep "${FIRST_WAIT:-5}"
shot live_02_first_points

# NO_EDITOR=1: the same run without the editor, for comparison.
if [[ -n "${NO_EDITOR:-}" ]]; then
    sleep 60
    shot live_noeditor_end
    echo quit >&7
    sleep 1
    wait "$emu" 2>/dev/null || true
    cat "$work/emu.err"
    exit 0
fi

open_chart_editor
shot live_03_editor

# A live series deleted: its line of the list ("Forward", the live line
# series, the second line: the first is the chart's own series) clicked,
# Delete, Yes. The list paints its lines itself, so the line is found from
# the "Add..." button beside it: (-268, -28) from its middle.
xdotool windowfocus --sync "$editor" 2>/dev/null || true
atadd="$(find_at "push button" "Add")" || fail "no \"Add...\" shown"
read -r xadd yadd <<<"$atadd"
xdotool mousemove $((xadd + ${FORWARD_DX:--268})) $((yadd + ${FORWARD_DY:--28})) click 1
sleep 0.7
xdotool key Delete
sleep 1
shot live_03b_delete_question
xdotool key Return
sleep 1
shot live_03c_deleted

# Add: the gallery; the arrow of "Bar" opens its sub-gallery; "Stack".
xdotool windowfocus --sync "$editor" 2>/dev/null || true
xdotool key alt+a
gallery="$(wait_window "Gallery$" 10)" || fail "no gallery"
sleep 1
shot live_04_gallery
# "Bar" selected by a click (the chart clicked takes the keys); Alt+Down
# opens its sub-types, four to a row: "Stack" is the third of the second
# row. Enter takes it; OK adds the two stacked series.
click_in "$gallery" "${BAR_X:-176}" "${BAR_Y:-107}"
shot live_04b_bar_selected
xdotool key alt+Down
sleep 1.5
shot live_05_bar_subgallery
xdotool key Down Right Right
sleep 0.5
shot live_05b_stack_chosen
xdotool key Return
sleep 1
shot live_05c_stack_taken
press "push button" "OK" 1.5
shot live_06_stack_added

# Change the selected series to "Area".
xdotool windowfocus --sync "$editor" 2>/dev/null || true
xdotool key alt+c
gallery="$(wait_window "Gallery$" 10)" || fail "no gallery for Change"
sleep 1
click_in "$gallery" "${AREA_X:-410}" "${AREA_Y:-107}" 2
shot live_07_area

# Chart › 3D: the live chart is flat, so "3 Dimensions" first, then
# "Orthogonal" off (the rotation is greyed while it is on), then the
# Rotation bar turned by its keys (10 degrees a page). The bar lies
# (222, 30) right of and below the middle of "3 Dimensions".
press "page tab" "3D" 1
shot live_08_3d_page
at3d="$(find_at "check box" "3 Dimensions")" || fail "no \"3 Dimensions\" shown"
xdotool mousemove $at3d click 1
sleep 1
shot live_08b_3d_on
press "check box" "Orthogonal" 1
shot live_08c_perspective
read -r x3d y3d <<<"$at3d"
xdotool mousemove $((x3d + ${ROT_DX:-222})) $((y3d + ${ROT_DY:-30})) click 1
sleep 0.5
for k in 1 2 3 4 5 6; do xdotool key Page_Down; sleep 0.3; done
sleep 1
shot live_09_rotated

# The machine goes on with the editor open.
sleep 30
shot live_12_editor_open_later
xdotool windowfocus --sync "$editor" 2>/dev/null || true
xdotool key Escape
sleep 2
shot live_13_chart_after
echo quit >&7
sleep 1
wait "$emu" 2>/dev/null || true
cat "$work/emu.err"
echo "$name: done"
