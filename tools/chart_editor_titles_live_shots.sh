#!/usr/bin/env bash
# The chart editor's Titles and Legend pages after a positioning run, on a
# virtual display against the head emulator, in English: once the run has
# ended a double click on the chart opens the editor; on "Titles" the
# title gets two lines through the text editor ("Edit...", the lines typed,
# OK); on "Legend" the "Position" tab's "Custom:" box is checked and the
# legend moved to Left 60, Top 40; the chart after the editor closed.
#
#   tools/chart_editor_titles_live_shots.sh [build-folder] [screenshot-folder]
#
# Needs what tools/chart_editor_live_shots.sh needs. Takes about a minute:
# not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [[ "${1:-}" != "--inner" ]]; then
    build="$(realpath "${1:-build}")"
    shots="${2:-chart_editor_titles_shots}"
    mkdir -p "$shots"
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inner "$build" "$(realpath "$shots")"
fi

build="$2"
shots="$3"
exe="$build/src/app/qmx"
emulator="$build/tests/qmx_head_emulator"
[[ -x "$exe" && -x "$emulator" ]] || { echo "chart_editor_titles: no program or emulator in $build" >&2; exit 2; }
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

fail() { echo "chart_editor_titles: FAIL: $*" >&2; tail -20 "$work/qmx.out" >&2 || true; exit 1; }
shot() {
    /usr/bin/python3 "$tools/x11_shot.py" "$shots/$1.png" && echo "chart_editor_titles: $shots/$1.png"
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

# The program writes the live chart's title (cycle and point) at every
# point: the title is edited once the run has ended ("Repeat" shown).
for ((i = 0; i < 120; i++)); do
    find_at "push button" "Repeat" >/dev/null 2>&1 && break
    sleep 1
done
shot live_03_run_ended

# The live chart fills the display tab left of its value table.
click_in "$main" "${CHART_X:-300}" "${CHART_Y:-330}" 2
editor="$(wait_window "^Editing PozycjonowanieWykresChart$" 10)" || fail "no editor after the double click"
sleep 1
press "page tab" "Titles" 1.5
shot titles_01_page

# The title's text editor: two lines typed over the old text, OK.
press "push button" "Edit" 1.5
wait_window "^Text Editor$" 10 >/dev/null || fail "no text editor"
shot titles_02_text_editor
xdotool key ctrl+a
xdotool type --delay 30 "Positioning X axis"
xdotool key Return
xdotool type --delay 30 "Run 1: forward and back"
sleep 0.5
shot titles_03_two_lines_typed
press "push button" "OK" 1.5
shot titles_04_two_line_title

# The legend at a custom place: "Custom:" checked, then Left and Top typed
# into the boxes below it; the Left box's middle lies (44, 24) right of and
# below the check box's, the Top box 28 lower.
press "page tab" "Legend" 1.5
press "page tab" "Position" 1
shot titles_05_legend_position
atcustom="$(find_at "check box" "Custom:")" || fail "no \"Custom:\" shown"
xdotool mousemove $atcustom click 1
sleep 1
read -r xc yc <<<"$atcustom"
xdotool mousemove $((xc + ${LEFT_DX:-44})) $((yc + ${LEFT_DY:-24})) click --repeat 3 --delay 80 1
xdotool key ctrl+a
xdotool type --delay 50 "60"
xdotool mousemove $((xc + ${LEFT_DX:-44})) $((yc + ${LEFT_DY:-24} + 28)) click --repeat 3 --delay 80 1
xdotool key ctrl+a
xdotool type --delay 50 "40"
sleep 1
shot titles_06_legend_custom

xdotool windowfocus --sync "$editor" 2>/dev/null || true
xdotool key Escape
sleep 2
shot titles_07_chart_after
echo quit >&7
sleep 1
wait "$emu" 2>/dev/null || true
