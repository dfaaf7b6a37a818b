#!/usr/bin/env bash
# The chart editor's Panel and Walls pages during a positioning run, on a
# virtual display against the head emulator, in English: a double click on
# the live chart opens the editor; Panel > Gradient gets the "Hot" preset,
# Walls the size 10 for all walls and the back wall the "Fill 40%" pattern;
# the back wall made opaque; then the chart after the editor closed.
#
#   tools/chart_panel_live_shots.sh [build-folder] [screenshot-folder]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core,
# dbus-x11, python3-gi, gir1.2-atspi-2.0). About a minute: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=chart_panel_live
default_shots=chart_panel_live_shots
# shellcheck source=live_run_session.sh
source "$tools/live_run_session.sh" "$@"
shot panel_01_page
start_run
# The zero point and the first target.
sleep "${FIRST_WAIT:-5}"
shot panel_02_first_points

open_chart_editor

# Chart > Panel > Gradient: "Visible", then the preset list on "Default":
# its first line clicked, eight lines down is "Hot" (the list is sorted).
press "page tab" "Panel" 1
shot panel_10_panel_page
press "page tab" "Gradient" 1
press "check box" "Visible" 1
press "page tab" "Default" 1
atdef="$(find_at "page tab" "Default")" || fail "no \"Default\" tab"
read -r xd yd <<<"$atdef"
xdotool mousemove $((xd + ${LIST_DX:-0})) $((yd + ${LIST_DY:-24})) click 1
sleep 0.5
for k in 1 2 3 4 5 6 7 8; do xdotool key Down; sleep 0.2; done
sleep 1
shot panel_11_hot_gradient

# Walls: one size for all walls, 10; the back wall's pattern.
press "page tab" "Walls" 1
atvis="$(find_at "check box" "Visible Walls")" || fail "no \"Visible Walls\""
read -r xv yv <<<"$atvis"
xdotool mousemove $((xv + ${SIZE_DX:-150})) $((yv + ${SIZE_DY:-0})) click --repeat 3 --delay 80 1
sleep 0.3
xdotool key ctrl+a
xdotool type --delay 100 "10"
sleep 1
press "page tab" "Back" 1
# The live chart's back wall is see-through: opaque, so its pattern shows.
press "check box" "Transparent" 1
shot panel_12_walls_size10
press "push button" "Pattern" 1.5
atsolid="$(find_at "push button" "Swap")" || fail "no pattern editor"
shot panel_13_pattern_editor
read -r xs ys <<<"$atsolid"
# The style list lies left of the "Format" tab: its first line, ten down.
atfmt="$(find_at "page tab" "Format")" || fail "no \"Format\" tab"
read -r xf yf <<<"$atfmt"
xdotool mousemove $((xf - ${STYLE_DX:-90})) $((yf - ${STYLE_DY:-2})) click 1
sleep 0.5
for k in 1 2 3 4 5 6 7 8 9 10; do xdotool key Down; sleep 0.2; done
sleep 1
shot panel_14_fill40
press "push button" "OK" 1.5
shot panel_15_editor_after

sleep 10
xdotool windowfocus --sync "$editor" 2>/dev/null || true
xdotool key Escape
sleep 2
shot panel_16_chart_after
echo quit >&7
sleep 1
wait "$emu" 2>/dev/null || true
echo "$name: done"
