#!/usr/bin/env bash
# The velocity page, the interval recorder and the spreadsheet transfer on a
# virtual display against the head emulator, in English: the velocity page
# entered from the menu page, a run started and stopped after a few seconds
# of the emulator's velocity stream, the results with their mean, a zoom
# that changes the mean; the readout page's "Recording" window on top
# recording five rows and saving them; the Calc button with the office suite
# and three presses of the emulator's trigger button. Controls are found by
# their texts in the accessibility tree (tools/shown_texts.py).
#
#   tools/velocity_shots.sh [build-folder] [screenshot-folder]
#
# Shots: velocity_menu, velocity_entered, velocity_running, velocity_results,
# velocity_zoomed, readout_page, recorder_open, recorder_rows, recorder_saved,
# calc_started, calc_rows; the saved rows beside them as recorder_rows.txt.
# Needs xvfb-run, xdotool, the accessibility bus (at-spi2-core, dbus-x11,
# gir1.2-atspi-2.0); the office part also the office suite.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [[ "${1:-}" != "--inner" ]]; then
    build="$(realpath "${1:-build}")"
    shots="${2:-velocity_shots}"
    mkdir -p "$shots"
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inner "$build" "$(realpath "$shots")"
fi
build="$2"
shots="$3"
exe="$build/src/app/qmx"
emulator="$build/tests/qmx_head_emulator"
[[ -x "$exe" && -x "$emulator" ]] || { echo "velocity_shots: no program or emulator in $build" >&2; exit 2; }
work="$(mktemp -d)"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export HOME="$work/home"
mkdir -p "$HOME"
export QT_QPA_PLATFORM=xcb

shot() { /usr/bin/python3 "$tools/x11_shot.py" "$shots/$1.png" && echo "velocity_shots: $shots/$1.png"; }
fail() { echo "velocity_shots: FAIL: $*" >&2; cat "$work"/*.out >&2 || true; exit 1; }
wait_window() {
    local i id
    for ((i = 0; i < $2 * 10; i++)); do
        id="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)"
        if [[ -n "$id" ]]; then echo "$id"; return 0; fi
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

# The accessibility bus on a session bus of its own.
eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/a11y.out" 2>&1 &
pids+=($!)
sleep 1

# The program in a folder of its own, in English, 800 x 600.
program="$work/program"
mkdir -p "$program"
cp "$exe" "$program/qmx"
for d in Languages databit.rcc Preview Office; do
    [[ -e "$(dirname "$exe")/$d" ]] && cp -r "$(dirname "$exe")/$d" "$program/"
done
mkdir -p "$work/records"
printf '[Options]\nLanguage=en\nType_Connection=0\nDisplay_Auto_Resolution=0\nDisplay_Width=800\nDisplay_Height=600\n' \
    >"$program/qmx.ini"

# The head emulator on a pseudo-terminal with its control channel.
mkfifo "$work/emu.ctl"
"$emulator" --pty --control "$work/emu.ctl" >"$work/emu.out" 2>&1 &
pids+=($!)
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
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QMX_EXTRA_DEVICES="$pty=QMX50 emulated" "$program/qmx" >"$work/qmx.out" 2>&1 &
pid=$!
pids+=("$pid")
main="$(wait_window "QMX50-3D.* - " 60)" || fail "no main window with the emulated head"
sleep 8
xdotool windowraise "$main" 2>/dev/null || true
xdotool windowfocus --sync "$main" 2>/dev/null || true
echo "velocity_shots: main window \"$(xdotool getwindowname "$main")\""
shot velocity_menu

# ---- the velocity page ----
for k in 1 2 3 4 5 6 7 8; do
    find_at "push button" "Velocity" >/dev/null 2>&1 && break
    press "push button" "<" 0.3 || break
done
press "push button" "Velocity" 3
echo "velocity_shots: velocity page: \"$(xdotool getwindowname "$main")\""
shot velocity_entered
press "push button" "Start" 6
shot velocity_running
press "push button" "Stop" 2
shot velocity_results
# A rubber band over the middle of the chart (left to right, downwards).
read -r cx cy < <(find_at "push button" "New" | awk '{print $1, $2}')
xdotool mousemove $((cx + 90)) $((cy - 260)) mousedown 1
for k in 1 2 3 4 5 6 7 8; do xdotool mousemove $((cx + 90 + 22 * k)) $((cy - 260 + 20 * k)); sleep 0.05; done
xdotool mouseup 1
sleep 1
shot velocity_zoomed

# ---- the interval recorder ----
press "push button" "Menu" 1.5
# The unsaved run: its question answered No.
find_at "push button" "No" >/dev/null 2>&1 && press "push button" "No" 1.5
press "push button" "Linear measurements" 4
shot readout_page
press "push button" "Recording" 2
recorder="$(wait_window "^Interval recording" 10)" || fail "no recorder window"
shot recorder_open
press "push button" "Start" 6.5
press "push button" "Stop" 1
shot recorder_rows
press "push button" "Save" 2
dialog="$(wait_window "Text files" 10)" || { shot save_missing; fail "no save dialog"; }
xdotool key ctrl+a
xdotool type --delay 20 "$work/records/rows.txt"
xdotool key Return
sleep 1.5
shot recorder_saved
[[ -f "$work/records/rows.txt" ]] || fail "the rows were not saved"
cp "$work/records/rows.txt" "$shots/recorder_rows.txt"
echo "velocity_shots: saved $(wc -l <"$work/records/rows.txt") rows"
press "push button" "Close" 1

# ---- the Calc button with the office suite, three trigger presses ----
# The speed buttons paint themselves (no object of the tree): the Calc
# button lies on the row of "Recording" (left 244, 110 wide), at left 420,
# 54 wide, in page coordinates.
if [[ -x /usr/lib/libreoffice/program/soffice ]]; then
    read -r rx ry < <(find_at "push button" "Recording")
    xdotool mousemove $((rx - 299 + 447)) "$ry" click 1
    # The office's first start on the new profile makes the profile and
    # starts again: on a busy machine that takes a minute or more.
    started=$SECONDS
    calc=""
    while ((SECONDS - started < 180)); do
        calc="$(xdotool search --onlyvisible --name "LibreOffice Calc" 2>/dev/null | head -n1 || true)"
        [[ -n "$calc" ]] && break
        xdotool search --onlyvisible --name "^Error$" >/dev/null 2>&1 && { shot calc_error; fail "the office was not started"; }
        sleep 0.5
    done
    [[ -n "$calc" ]] || { shot calc_missing; fail "no office window"; }
    echo "velocity_shots: the office window after $((SECONDS - started)) s"
    sleep 3
    shot calc_started
    for k in 1 2 3; do echo trigger >&7; sleep 1.5; done
    sleep 2
    xdotool windowraise "$calc" 2>/dev/null || true
    sleep 1
    shot calc_rows
else
    echo "velocity_shots: no Calc button shown (no office suite); the transfer is left out"
fi
echo "velocity_shots: done"
