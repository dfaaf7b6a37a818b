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

if [[ "${1:-}" != "--inner" ]]; then
    build="$(realpath "${1:-build}")"
    shots="${2:-chart_editor_live_shots}"
    mkdir -p "$shots"
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inner "$build" "$(realpath "$shots")"
fi

build="$2"
shots="$3"
exe="$build/src/app/qmx"
emulator="$build/tests/qmx_head_emulator"
[[ -x "$exe" && -x "$emulator" ]] || { echo "chart_editor_live: no program or emulator in $build" >&2; exit 2; }
work="$(mktemp -d)"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime"
export XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/a11y.out" 2>&1 &
pids+=($!)
sleep 1

program="$work/program"
mkdir -p "$program"
cp "$exe" "$program/qmx"
for d in Languages databit.rcc Preview Office ChartPictures; do
    [[ -e "$(dirname "$exe")/$d" ]] && cp -r "$(dirname "$exe")/$d" "$program/"
done
printf '[Options]\nLanguage=en\nType_Connection=0\nDisplay_Auto_Resolution=0\nDisplay_Width=1000\nDisplay_Height=700\n' \
    >"$program/qmx.ini"

fail() { echo "chart_editor_live: FAIL: $*" >&2; tail -20 "$work/qmx.out" >&2 || true; exit 1; }
shot() {
    /usr/bin/python3 "$tools/x11_shot.py" "$shots/$1.png" && echo "chart_editor_live: $shots/$1.png"
}
wait_window() {
    local i id
    for ((i = 0; i < $2 * 10; i++)); do
        id="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 || true)"
        [[ -n "$id" ]] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
find_at() { /usr/bin/python3 "$tools/shown_texts.py" find "$pid" "$1" "$2"; }
press() {
    local at
    at="$(find_at "$1" "$2")" || fail "no $1 \"$2\" shown"
    xdotool mousemove $at click 1
    sleep "${3:-0.7}"
}
# A click at (x, y) of a window's client area.
click_in() {
    local win="$1" x="$2" y="$3" n="${4:-1}"
    eval "$(xdotool getwindowgeometry --shell "$win")"
    xdotool mousemove $((X + x)) $((Y + y)) click --repeat "$n" --delay 80 1
    sleep 1
}

# The head emulator on a pseudo-terminal; its machine waits for "go".
mkfifo "$work/emu.ctl"
"$emulator" --pty --control "$work/emu.ctl" --motion 5 1 "$work/go" >"$work/emu.out" 2>"$work/emu.err" &
emu=$!
pids+=("$emu")
exec 7>"$work/emu.ctl"
pty=""
for ((i = 0; i < 50; i++)); do
    pty="$(sed -n 's/^PTY //p' "$work/emu.out" | head -n1)"
    [[ -n "$pty" ]] && break
    sleep 0.1
done
[[ -n "$pty" ]] || fail "the emulator gave no pseudo-terminal"
( for ((i = 0; i < 12; i++)); do echo reset >&7; sleep 1; done ) &
pids+=($!)
cd "$program"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QMX_EXTRA_DEVICES="$pty=QMX50 emulated" ./qmx --page=3 >"$work/qmx.out" 2>&1 &
pid=$!
pids+=("$pid")
main="$(wait_window "^QMX50-3D" 60)" || fail "no main window with the emulated head"
sleep 8
xdotool windowactivate --sync "$main" 2>/dev/null || true
shot live_01_page
press "push button" "Start" 3
touch "$work/go"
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

# The live chart fills the display tab left of its value table.
click_in "$main" "${CHART_X:-300}" "${CHART_Y:-330}" 2
editor="$(wait_window "^Editing PozycjonowanieWykresChart$" 10)" || fail "no editor after the double click"
sleep 1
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
echo "chart_editor_live: done"
