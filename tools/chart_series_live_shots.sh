#!/usr/bin/env bash
# The chart editor's series page during a positioning run, on a virtual
# display against the head emulator, in English: after the run a double
# click on the live chart opens the editor; a double click on a series of
# its list ("Forward", the second line) opens that series' page: the line
# editor, "Stairs" checked, its "Point" tab (the style list drawn with its
# markers, opened); then "Data Source", "Function", "Average" over another
# series (this chart's "Reverse"), applied; the chart after the editor closed.
#
#   tools/chart_series_live_shots.sh [build-folder] [screenshot-folder]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core,
# dbus-x11, python3-gi, gir1.2-atspi-2.0). Places found from shown buttons
# can be moved by FORWARD_DX/DY (the list line from "Add..."), DS_DX/DY (the
# data-source box from the "Format" tab), SRC_DX/DY (the source series box
# from "None"), FUNC_DX/DY (the function box from "Apply"), AVAIL_DX/DY (the
# first line of the available sources from "Apply"), RIGHT_DX/DY (the ">"
# button from "Apply"), STYLE_DX/DY (the
# pointer style list from "Pattern...").
# Takes about two minutes: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=chart_series_live
default_shots=/work/shots/live50
# shellcheck source=live_run_session.sh
source "$tools/live_run_session.sh" "$@"
start_run
wait_run_end
shot series_01_run_ended
open_chart_editor
shot series_02_editor

# Opens a drop-down list at (x, y), picks the line starting with TEXT by
# typing it and takes it with Return.
choose_in_list() {
    xdotool mousemove "$1" "$2" click 1
    sleep 0.8
    shot "$4"
    xdotool type --delay 60 "$3"
    sleep 0.3
    xdotool key Return
    sleep 1
}

# The series list paints its lines itself: the second line ("Forward") is
# found from the "Add..." button beside it, and double-clicked on its title.
atadd="$(seek find "Editing " "push button" "Add")" || fail "no \"Add...\" shown"
read -r xadd yadd <<<"$atadd"
xdotool mousemove $((xadd + ${FORWARD_DX:--268})) $((yadd + ${FORWARD_DY:--28})) click --repeat 2 --delay 80 1
sleep 1.5
shot series_03_series_page

# The line editor: stairs on; then its "Point" tab with the style list open.
press_in "check box" "Stairs" 1
shot series_04_stairs
press_in "page tab" "Point" 1
shot series_05_point_tab
atpattern="$(seek find "Editing " "push button" "Pattern")" || fail "no \"Pattern...\" on the Point tab"
read -r xp yp <<<"$atpattern"
xdotool mousemove $((xp + ${STYLE_DX:--138})) $((yp + ${STYLE_DY:-24})) click 1
sleep 1
shot series_06_pointer_styles
xdotool key Escape
sleep 0.5

# "Data Source": "Function", then "Average" over another series, applied.
atformat="$(seek find "Editing " "page tab" "Format")" || fail "no \"Format\" tab"
press_in "page tab" "Data Source" 1
shot series_07_data_source
read -r xf yf <<<"$atformat"
choose_in_list $((xf + ${DS_DX:-45})) $((yf + ${DS_DY:-34})) "Function" series_08_styles_open
shot series_09_function
# The function box lies left of the function page's "Apply"; "Average" takes
# one source, chosen in the box left of "None".
atapply="$(seek find "Editing " "push button" "Apply")" || fail "no function page (\"Apply\" not shown)"
read -r xa ya <<<"$atapply"
choose_in_list $((xa + ${FUNC_DX:--209})) $((ya + ${FUNC_DY:-0})) "Average" series_10_functions_open
shot series_10b_average
if atnone="$(seek find "Editing " "push button" "None")"; then
    read -r xn yn <<<"$atnone"
    choose_in_list $((xn + ${SRC_DX:--137})) $((yn + ${SRC_DY:-0})) "Reverse" series_11_sources_open
else
    # Several sources. "Available" lists every series of the program's pages
    # in their order (the list paints its lines itself; it lies below and
    # left of "Apply"): its first line clicked, two pages down is this
    # chart's "Reverse", which ">" moves to "Selected".
    xdotool mousemove $((xa + ${AVAIL_DX:--341})) $((ya + ${AVAIL_DY:-69})) click 1
    sleep 0.5
    xdotool key Next
    sleep 0.3
    xdotool key Next
    sleep 0.3
    shot series_11_source_picked
    xdotool mousemove $((xa + ${RIGHT_DX:--184})) $((ya + ${RIGHT_DY:-73})) click 1
    sleep 1
fi
shot series_12_average_chosen
press_in "push button" "Apply" 1.5
shot series_13_average_applied

# ---- View Series Groups -------------------------------------------------------------
# Groups are shown by the stored editor choice; tools/chart_editor_groups_live_shots.sh
# makes a group and drags a series into it on the live chart.
# ---- end of View Series Groups -----------------------------------------------------

xdotool key Escape
sleep 2
shot series_20_chart_after
echo quit >&7
sleep 1
wait "$emu" 2>/dev/null || true
cat "$work/emu.err"
echo "$name: done"
