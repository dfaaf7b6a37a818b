#!/usr/bin/env bash
# The main window on a virtual display, in a program folder of its own (the
# settings file starts with a normal 800 × 600 window):
#  1. "--page=12" with the simulator: the start-up ends on the menu page and
#     asks for the service code; typed on the main row, the code opens the
#     service page;
#  2. on its connection tab the simulated head is disconnected, USB is
#     picked and connected: with no head attached the connection fails
#     ("Error (-1)": no USB converter at all), the simulator is not used;
#  3. the window is resized to 1100 × 750 (the form resizer scales the
#     page) and closed: the settings file holds that size;
#  4. a second start opens the window at 1100 × 750.
#
#   tools/window_smoke.sh [path/to/qmx] [screenshot-folder]
#
# Needs xvfb-run and xdotool. Screenshots (page12_asks_code,
# page12_service_page, usb_no_head, resized_1100x750, restart_1100x750) with
# ImageMagick's "import" when present, else tools/x11_shot.py.
set -euo pipefail
# Absolute, since the runs change folder.
x11_tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [[ "${1:-}" != "--inner" ]]; then
    exe="${1:-build/src/app/qmx}"
    shots="${2:-}"
    [[ -x "$exe" ]] || { echo "window_smoke: no program at $exe" >&2; exit 2; }
    command -v xvfb-run >/dev/null || { echo "window_smoke: xvfb-run missing" >&2; exit 2; }
    command -v xdotool >/dev/null || { echo "window_smoke: xdotool missing" >&2; exit 2; }
    [[ -z "$shots" ]] || { mkdir -p "$shots"; shots="$(realpath "$shots")"; }
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inner "$(realpath "$exe")" "$shots"
fi

exe="$2"
shots="${3:-}"
tools="$(dirname "$(realpath "$0")")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb

# The program with its data in a folder of its own: the settings file is
# written next to it.
program="$work/program"
mkdir -p "$program"
cp "$exe" "$program/qmx"
for d in Languages databit.rcc Preview Office; do
    [[ -e "$(dirname "$exe")/$d" ]] && cp -r "$(dirname "$exe")/$d" "$program/"
done
ini="$program/qmx.ini"
printf '[Options]\nType_Connection=0\nDisplay_Auto_Resolution=0\nDisplay_Width=800\nDisplay_Height=600\n' >"$ini"

shot() {
    [[ -n "$shots" ]] || return 0
    if command -v import >/dev/null; then
        import -window root "$shots/$1.png"
    else
        /usr/bin/python3 "$tools/x11_shot.py" "$shots/$1.png"
    fi
    echo "window_smoke: screenshot $shots/$1.png"
}

# Waits up to $2 seconds for a visible window whose name matches $1 and is
# not $3.
wait_window() {
    local name="$1" limit="$2" not="${3:-}" i id
    for ((i = 0; i < limit * 10; i++)); do
        for id in $(xdotool search --onlyvisible --name "$name" 2>/dev/null || true); do
            [[ "$id" != "$not" ]] && { echo "$id"; return 0; }
        done
        sleep 0.1
    done
    return 1
}

geometry() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: \([0-9]*x[0-9]*\).*/\1/p'; }

# Closes a window as the desktop's close box does (WM_DELETE_WINDOW).
close_window() {
    /usr/bin/python3 "$x11_tools/x11_close.py" "$1"
}

end_program() {
    close_window "$main"
    for ((i = 0; i < 150; i++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then fail "program still running 15 s after the close"; fi
    set +e
    wait "$pid"
    local rc=$?
    set -e
    [[ $rc -eq 0 ]] || fail "exit code $rc"
}

key_in() {
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    shift
    xdotool key "$@"
    sleep 0.5
}

click_at() { xdotool mousemove --window "$main" "$1" "$2" click 1; sleep 0.5; }

cd "$work"
"$program/qmx" --simulator-if-no-head --page=12 >"$work/qmx.out" 2>&1 &
pid=$!
fail() { echo "window_smoke: FAIL: $*" >&2; cat "$work/qmx.out" >&2 || true; kill "$pid" 2>/dev/null || true; exit 1; }

# ---- 1. "--page=12": the menu page, and the code asked for -------------------------
# The main window's caption names the menu page once the start-up has ended;
# the question carries the program's name alone.
main="$(wait_window "QMX50-3D.* - " 60)" || fail "the start-up did not end on the menu page"
echo "window_smoke: main window $main \"$(xdotool getwindowname "$main")\", $(geometry "$main")"
caption="$(xdotool getwindowname "$main")"
caption="${caption% - *}"
box="$(wait_window "^${caption}\$" 10 "$main")" || fail "no question for the service code"
echo "window_smoke: \"--page=12\" asks: window \"$(xdotool getwindowname "$box")\""
sleep 0.5
shot page12_asks_code
key_in "$box" Return
xdotool windowraise "$main" 2>/dev/null || true
key_in "$main" 4 7 1 2 0 5 8 3
sleep 1
echo "window_smoke: the service code typed on the main row"
shot page12_service_page

# ---- 2. after the simulator session, USB with no head ------------------------------
# The connection tab's controls (window coordinates: the tab row on top).
tab=${TAB_ROW:-80}
click_at $((276 + 50)) $((tab + 52 + 14))    # disconnect: the simulator goes
sleep 2
click_at $((16 + 20)) $((tab + 16 + 10))     # USB
click_at $((168 + 50)) $((tab + 52 + 14))    # connect: three attempts, a second apart
err="$(wait_window "^Error \\(" 15)" || fail "connecting USB reported nothing"
echo "window_smoke: USB after the simulator: \"$(xdotool getwindowname "$err")\""
sleep 0.5
shot usb_no_head
[[ "$(xdotool getwindowname "$err")" == "Error (-1)" ]] || fail "not the no-device error"
key_in "$err" Return

# ---- 3. the operator's size -----------------------------------------------------------
xdotool windowsize "$main" 1100 750
sleep 1.5
echo "window_smoke: resized to $(geometry "$main")"
shot resized_1100x750
end_program
grep -E "^Display_(Auto_Resolution|Width|Height)=" "$ini" | tr '\n' ' '
echo
grep -q "^Display_Width=1100" "$ini" && grep -q "^Display_Height=750" "$ini" &&
    grep -q "^Display_Auto_Resolution=0" "$ini" || fail "the settings file did not get the window's size"

# ---- 4. the size after a restart -------------------------------------------------------
"$program/qmx" --simulator-if-no-head >"$work/qmx.out" 2>&1 &
pid=$!
main="$(wait_window "QMX50-3D.* - " 60)" || fail "no main window at the restart"
sleep 1
size="$(geometry "$main")"
echo "window_smoke: after the restart the window is $size"
shot restart_1100x750
end_program
[[ "$size" == "1100x750" ]] || fail "the size did not survive the restart"
echo "window_smoke: PASS"
