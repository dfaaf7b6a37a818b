# Sourced by the live shot scripts: the program on a virtual display against
# the head emulator on a pseudo-terminal, in English, on the positioning page
# with its main window up. The script sets `name` (its messages' prefix) and
# `default_shots` (its screenshot folder) first and sources this with its own
# arguments:
#
#   name=chart_editor_axis default_shots=chart_editor_axis_shots
#   source "$tools/live_run_session.sh" "$@"
#
# Afterwards: $work, $program, $shots, $main (the main window), $pid (the
# program), the emulator waiting for "$work/go", and fail, shot, wait_window,
# find_at, press, click_in, seek, press_in, start_run, wait_run_end and
# open_chart_editor (which sets $editor). Needs xvfb-run, xdotool and the accessibility
# bus (at-spi2-core, dbus-x11, python3-gi, gir1.2-atspi-2.0).

if [[ "${1:-}" != "--inner" ]]; then
    build="$(realpath "${1:-build}")"
    shots="${2:-$default_shots}"
    mkdir -p "$shots"
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inner "$build" "$(realpath "$shots")"
fi

build="$2"
shots="$3"
exe="$build/src/app/qmx"
emulator="$build/tests/qmx_head_emulator"
[[ -x "$exe" && -x "$emulator" ]] || { echo "$name: no program or emulator in $build" >&2; exit 2; }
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

fail() { echo "$name: FAIL: $*" >&2; tail -20 "$work/qmx.out" >&2 || true; exit 1; }
shot() {
    /usr/bin/python3 "$tools/x11_shot.py" "$shots/$1.png" && echo "$name: $shots/$1.png"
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
# Queries limited to the windows whose title starts with TITLE:
#   seek find|state|checked TITLE ROLE TEXT
seek() { /usr/bin/python3 "$tools/shown_texts.py" seek "$pid" "$@"; }
# A press in the chart editor (or the window whose title starts with $4).
press_in() {
    local at
    at="$(seek find "${4:-Editing }" "$1" "$2")" || fail "no $1 \"$2\" shown in \"${4:-Editing }\""
    xdotool mousemove $at click 1
    sleep "${3:-0.7}"
}
# "Start" pressed and the emulated machine let go.
start_run() {
    press "push button" "Start" 3
    touch "$work/go"
}
# Until the run has ended ("Repeat" shown), at most two minutes.
wait_run_end() {
    local i
    for ((i = 0; i < 120; i++)); do
        find_at "push button" "Repeat" >/dev/null 2>&1 && return 0
        sleep 1
    done
}
# The editor opened by a double click on the live chart, which fills the
# display tab left of its value table; sets $editor.
open_chart_editor() {
    click_in "$main" "${CHART_X:-300}" "${CHART_Y:-330}" 2
    editor="$(wait_window "^Editing " 10)" || fail "no editor after the double click"
    sleep 1
    xdotool windowfocus --sync "$editor" 2>/dev/null || true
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
# EDITOR_OPTIONS: the chart editor's stored options the run starts with.
if [[ -n "${EDITOR_OPTIONS:-}" ]]; then
    mkdir -p "$XDG_CONFIG_HOME/qmx"
    printf '%b' "$EDITOR_OPTIONS" >"$XDG_CONFIG_HOME/qmx/chart_editor.ini"
fi
cd "$program"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QMX_EXTRA_DEVICES="$pty=QMX50 emulated" ./qmx --page=3 >"$work/qmx.out" 2>&1 &
pid=$!
pids+=("$pid")
main="$(wait_window "^QMX50-3D" 60)" || fail "no main window with the emulated head"
sleep 8
xdotool windowactivate --sync "$main" 2>/dev/null || true
