#!/usr/bin/env bash
# The operator's mouse on the readout page's set-up picture and alignment
# chart, on a virtual display with the simulator, in English: a click on
# the picture shows the alignment chart, a press on the chart dragged off
# it and let go elsewhere changes nothing, a click on the chart leaves it
# (for the head tilt view, as the simulated head has one), a right click on
# the picture does nothing.
#
#   tools/readout_click_shots.sh [build-folder] [screenshot-folder]
#
# Needs xvfb-run and xdotool. The picture's place in the main window's
# client area can be moved by PIC_X/PIC_Y.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [[ "${1:-}" != "--inner" ]]; then
    build="$(realpath "${1:-build}")"
    shots="${2:-readout_click_shots}"
    mkdir -p "$shots"
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inner "$build" "$(realpath "$shots")"
fi

build="$2"
shots="$3"
exe="$build/src/app/qmx"
[[ -x "$exe" ]] || { echo "readout_click: no program in $build" >&2; exit 2; }
work="$(mktemp -d)"
pid=""
trap '[[ -n "$pid" ]] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime"
export XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb

program="$work/program"
mkdir -p "$program"
cp "$exe" "$program/qmx"
for d in Languages databit.rcc Preview Office ChartPictures; do
    [[ -e "$(dirname "$exe")/$d" ]] && cp -r "$(dirname "$exe")/$d" "$program/"
done
printf '[Options]\nLanguage=en\nType_Connection=0\nDisplay_Auto_Resolution=0\nDisplay_Width=1000\nDisplay_Height=700\n' \
    >"$program/qmx.ini"

fail() { echo "readout_click: FAIL: $*" >&2; tail -20 "$work/qmx.out" >&2 || true; exit 1; }
shot() { /usr/bin/python3 "$tools/x11_shot.py" "$shots/$1.png" && echo "readout_click: $shots/$1.png"; }
wait_window() {
    local i id
    for ((i = 0; i < $2 * 10; i++)); do
        id="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 || true)"
        [[ -n "$id" ]] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
# The pointer to (x, y) of the main window's client area.
move_to() {
    eval "$(xdotool getwindowgeometry --shell "$main")"
    xdotool mousemove $((X + $1)) $((Y + $2))
    sleep 0.3
}

cd "$program"
./qmx --simulator-if-no-head --page=2 >"$work/qmx.out" 2>&1 &
pid=$!
main="$(wait_window "^QMX50-3D" 60)" || fail "no main window"
# The simulator's window comes up with the simulated reset.
wait_window "^Simulator$" 30 >/dev/null || true
sleep 4
xdotool windowraise "$main" windowfocus --sync "$main" 2>/dev/null || true
sleep 1
shot click_01_picture

px="${PIC_X:-110}" py="${PIC_Y:-340}"
move_to "$px" "$py"
xdotool click 1
sleep 1.5
shot click_02_chart_after_picture_click

# Pressed on the chart, dragged off it and let go elsewhere: no click.
move_to "$px" "$py"
xdotool mousedown 1
sleep 0.2
move_to $((px + 400)) "$py"
xdotool mouseup 1
sleep 1.5
shot click_03_chart_after_drag_off

move_to "$px" "$py"
xdotool click 1
sleep 1.5
shot click_04_head_after_chart_click

move_to "$px" "$py"
xdotool click 3
sleep 1
xdotool key Escape
sleep 1
shot click_05_picture_after_right_click
echo "readout_click: done"
