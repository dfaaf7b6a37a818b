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

if [[ "${1:-}" != "--inner" ]]; then
    build="$(realpath "${1:-build}")"
    shots="${2:-chart_panel_live_shots}"
    mkdir -p "$shots"
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inner "$build" "$(realpath "$shots")"
fi

build="$2"
shots="$3"
exe="$build/src/app/qmx"
emulator="$build/tests/qmx_head_emulator"
[[ -x "$exe" && -x "$emulator" ]] || { echo "chart_panel_live: no program or emulator in $build" >&2; exit 2; }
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

fail() { echo "chart_panel_live: FAIL: $*" >&2; tail -20 "$work/qmx.out" >&2 || true; exit 1; }
shot() {
    /usr/bin/python3 "$tools/x11_shot.py" "$shots/$1.png" && echo "chart_panel_live: $shots/$1.png"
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
shot panel_01_page
press "push button" "Start" 3
touch "$work/go"
# The zero point and the first target.
sleep "${FIRST_WAIT:-5}"
shot panel_02_first_points

# The live chart fills the display tab left of its value table.
click_in "$main" "${CHART_X:-300}" "${CHART_Y:-330}" 2
editor="$(wait_window "^Editing PozycjonowanieWykresChart$" 10)" || fail "no editor after the double click"
sleep 1
xdotool windowfocus --sync "$editor" 2>/dev/null || true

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
echo "chart_panel_live: done"
