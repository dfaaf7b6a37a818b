#!/usr/bin/env bash
# The chart editor's General page during a positioning run, on a virtual
# display against the head emulator, in English: after the first points a
# double click on the live chart opens the editor on it; Chart > General,
# its Zoom tab, then Fonts: two fonts besides the title's ("Left axis" and "Legend") picked with Ctrl
# and all three resized together by typing a size into the embedded font
# editor; the chart after the editor closed.
#
#   tools/chart_editor_general_live_shots.sh [build-folder] [screenshot-folder]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core,
# dbus-x11, python3-gi, gir1.2-atspi-2.0). The fonts list paints its own
# lines, so its rows are found from "All Fonts" (ROW_DX, ROW0_DY, 16 pixels
# a row; ROWS: which of the rows shown, from 0) and the size field from the
# font editor's "Color..." (SIZE_DX/DY). Not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=chart_editor_general_live
default_shots=chart_editor_general_live_shots
# shellcheck source=live_run_session.sh
source "$tools/live_run_session.sh" "$@"
start_run
sleep "${FIRST_WAIT:-8}"
shot general_live_01_first_points

open_chart_editor
press "page tab" "General" 1
shot general_live_02_zoom
press "page tab" "Fonts" 1.5
shot general_live_03_fonts

all="$(find_at "check box" "All Fonts")" || fail "no \"All Fonts\" shown"
read -r xall yall <<<"$all"
for row in ${ROWS:-3 5}; do
    xdotool mousemove $((xall + ${ROW_DX:--20})) $((yall + ${ROW0_DY:-22} + 16 * row))
    xdotool keydown ctrl click 1 keyup ctrl
    sleep 0.8
done
shot general_live_04_three_fonts
color="$(find_at "push button" "Color")" || fail "no \"Color...\" shown"
read -r xc yc <<<"$color"
xdotool mousemove $((xc + ${SIZE_DX:--122})) $((yc + ${SIZE_DY:--35})) click 1
sleep 0.5
xdotool key ctrl+a type "14"
xdotool key Tab
sleep 1.5
shot general_live_05_resized_together

xdotool windowfocus --sync "$editor" 2>/dev/null || true
xdotool key Escape
sleep 3
shot general_live_06_chart_after
echo quit >&7
sleep 1
wait "$emu" 2>/dev/null || true
echo "$name: done"
