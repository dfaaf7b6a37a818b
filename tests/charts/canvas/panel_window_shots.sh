#!/bin/sh
# Screenshots of the panel sheet's windowed mode under Xvfb: the form as
# shown, the flat combo hovered, a rubber band dragged over the panel, and
# after the mouse has left. Run as:
#   xvfb-run -a -s "-screen 0 760x400x24" tests/charts/canvas/panel_window_shots.sh <program> <out dir>
set -e
program=$1
out=${2:-.}
"$program" --window 9 &
pid=$!
sleep 2.5
import -window root "$out/panel_shown.png"
xdotool mousemove 600 40
sleep 0.7
import -window root "$out/panel_combo_hovered.png"
xdotool mousemove 120 100 mousedown 1
sleep 0.2
xdotool mousemove 200 160
sleep 0.2
xdotool mousemove 320 240
sleep 0.6
import -window root "$out/panel_band.png"
xdotool mouseup 1
sleep 0.3
xdotool mousemove 700 340
sleep 0.7
import -window root "$out/panel_left.png"
wait $pid
