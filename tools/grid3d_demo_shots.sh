#!/usr/bin/env bash
# The 3D grid demonstration's window on a virtual display: a rubber band
# dragged over the colour grid zooms it, a click on a tower puts the tower's
# index in that chart's title. Screenshots (window, colorgrid_zoomed,
# tower_clicked) go to the folder given; the title's text is checked from
# the window's pixels only by looking at the screenshots.
#
#   tools/grid3d_demo_shots.sh <path/to/qmx_grid3d_demo> <screenshot-folder> [tower-x tower-y]
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if [[ "${1:-}" != "--inner" ]]; then
    exe="$(realpath "$1")"
    mkdir -p "$2"
    shots="$(realpath "$2")"
    exec xvfb-run -a -s "-screen 0 1600x500x24" "$0" --inner "$exe" "$shots" "${3:-}" "${4:-}"
fi
exe="$2"
shots="$3"
"$exe" --window 40 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
win=""
for _ in $(seq 100); do
    win="$(xdotool search --name "3D grid series" 2>/dev/null | head -1 || true)"
    [[ -n "$win" ]] && break
    sleep 0.1
done
[[ -n "$win" ]] || { echo "no window"; exit 1; }
sleep 2
shot() { /usr/bin/python3 "$tools/x11_shot.py" "$shots/$1.png"; }
shot window
# The colour grid sits at x 495..975, y 5..365 of the form: a band from its
# upper left to its lower right (left to right, top to bottom) zooms.
xdotool mousemove --window "$win" 600 100 mousedown 1
for k in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --window "$win" $((600 + 200 * k / 8)) $((100 + 150 * k / 8))
    sleep 0.05
done
xdotool mouseup 1
sleep 1
shot colorgrid_zoomed
# A tower of the third chart.
tx="${4:-1225}"
ty="${5:-230}"
xdotool mousemove --window "$win" "$tx" "$ty" click 1
sleep 1
shot tower_clicked
