#!/usr/bin/env bash
# Smoke run of the measuring bar on a virtual display: a velocity chart in a
# window of its own (qmx_measuring_bar_demo); the mouse moves over it until
# the red dashed cross and the coordinate box show, a drag to the lower
# right zooms the chart to the dragged values, a drag to the upper left
# undoes the zoom, and a move off the plot pins the cross to its edge.
#
#   tools/measuring_bar_smoke.sh [path/to/qmx_measuring_bar_demo] [screenshot-folder]
#
# Needs xvfb-run and xdotool; screenshots only when ImageMagick's "import" is
# present and a folder is given (bar_cross, bar_dragging, bar_zoomed,
# bar_unzoomed, bar_edge).
set -euo pipefail

if [[ "${1:-}" != "--inner" ]]; then
    exe="${1:-build/examples/qmx_measuring_bar_demo}"
    shots="${2:-}"
    [[ -x "$exe" ]] || { echo "bar_smoke: no program at $exe" >&2; exit 2; }
    command -v xvfb-run >/dev/null || { echo "bar_smoke: xvfb-run missing" >&2; exit 2; }
    command -v xdotool >/dev/null || { echo "bar_smoke: xdotool missing" >&2; exit 2; }
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inner "$(realpath "$exe")" "$shots"
fi

exe="$2"
shots="${3:-}"
export QT_QPA_PLATFORM=xcb

shot() {
    if [[ -n "$shots" ]] && command -v import >/dev/null; then
        mkdir -p "$shots"
        import -window root "$shots/$1.png" && echo "bar_smoke: screenshot $shots/$1.png"
    fi
}

"$exe" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
win=""
for ((i = 0; i < 100; i++)); do
    win="$(xdotool search --onlyvisible --name "QMX measuring bar" 2>/dev/null | head -n1 || true)"
    [[ -n "$win" ]] && break
    sleep 0.1
done
[[ -n "$win" ]] || { echo "bar_smoke: FAIL: no window" >&2; exit 1; }
xdotool windowraise "$win" windowfocus --sync "$win" 2>/dev/null || true
# The first pointer events reach a window that has just appeared late or
# not at all: let it settle, and give every stage time to be drawn.
sleep 2

# Moves in small steps (the bar skips three moves after every redraw).
glide() {
    local k
    for ((k = 1; k <= 8; k++)); do
        xdotool mousemove --window "$win" $(($1 + ($3 - $1) * k / 8)) $(($2 + ($4 - $2) * k / 8))
        sleep 0.05
    done
}

# A first move into the window wakes it; the glides start after that.
xdotool mousemove --window "$win" 100 100
sleep 1
glide 200 200 420 300
sleep 1
shot bar_cross
xdotool mousemove --window "$win" 300 200 mousedown 1
sleep 0.1
glide 300 200 520 400
sleep 1
shot bar_dragging
xdotool mouseup 1
# The zoom repaints the chart; the moves after that draw the cross anew.
sleep 1
glide 520 400 450 330
sleep 1
shot bar_zoomed
xdotool mousemove --window "$win" 600 420 mousedown 1
sleep 0.1
glide 600 420 300 200
xdotool mouseup 1
sleep 1
glide 300 200 350 250
sleep 1
shot bar_unzoomed
glide 350 250 895 595
sleep 1
shot bar_edge
kill -0 "$pid" 2>/dev/null || { echo "bar_smoke: FAIL: the program ended" >&2; exit 1; }
echo "bar_smoke: OK"
