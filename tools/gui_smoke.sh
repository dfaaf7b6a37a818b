#!/usr/bin/env bash
# Smoke run of the windowed program on a virtual display, started as the
# README runs it (--simulator-if-no-head): the splash screen appears, the
# simulated head is picked (F5 when the splash still waits), the main window
# appears, the simulated reset shows the simulator window with its chart; on
# that chart a rubber band zooms, a drag from right to left undoes the zoom,
# a noise value typed into the noise edit with Enter refills the curve; a
# second copy is refused, closing the main window ends the program.
#
#   tools/gui_smoke.sh [path/to/qmx] [screenshot-folder]
#
# Needs xvfb-run and xdotool; screenshots only when ImageMagick's "import" is
# present and a folder is given (splash, main, simulator, simulator_zoomed,
# simulator_unzoomed, simulator_noise, refusal).
set -euo pipefail

if [[ "${1:-}" != "--inner" ]]; then
    exe="${1:-build/src/app/qmx}"
    shots="${2:-}"
    [[ -x "$exe" ]] || { echo "gui_smoke: no program at $exe" >&2; exit 2; }
    command -v xvfb-run >/dev/null || { echo "gui_smoke: xvfb-run missing" >&2; exit 2; }
    command -v xdotool >/dev/null || { echo "gui_smoke: xdotool missing" >&2; exit 2; }
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inner "$(realpath "$exe")" "$shots"
fi

exe="$2"
shots="${3:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A private lock folder, so a copy running on the desktop does not interfere.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb

shot() {
    if [[ -n "$shots" ]] && command -v import >/dev/null; then
        mkdir -p "$shots"
        import -window root "$shots/$1.png" && echo "gui_smoke: screenshot $shots/$1.png"
    fi
}

# Waits up to $2 seconds for a visible window whose name matches $1.
wait_window() {
    local name="$1" limit="$2" i id
    for ((i = 0; i < limit * 10; i++)); do
        id="$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n1 || true)"
        if [[ -n "$id" ]]; then echo "$id"; return 0; fi
        sleep 0.1
    done
    return 1
}

cd "$work"
"$exe" --simulator-if-no-head >"$work/qmx.out" 2>&1 &
pid=$!
fail() { echo "gui_smoke: FAIL: $*" >&2; cat "$work/qmx.out" >&2 || true; kill "$pid" 2>/dev/null || true; exit 1; }

# The splash screen is borderless and has no title: take the program's first
# visible window.
splash=""
for ((i = 0; i < 100; i++)); do
    splash="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1 || true)"
    [[ -n "$splash" ]] && break
    sleep 0.1
done
[[ -n "$splash" ]] || fail "no splash window"
geometry="$(xdotool getwindowgeometry "$splash" | tr '\n' ' ')"
echo "gui_smoke: splash window $splash: $geometry"
shot splash

# Without a head the simulator is chosen by itself; F5 picks it otherwise.
if ! main="$(wait_window "QMX50-3D" 5)"; then
    xdotool windowfocus --sync "$splash" 2>/dev/null || true
    xdotool key F5
    echo "gui_smoke: F5 pressed"
    main="$(wait_window "QMX50-3D" 30)" || fail "no main window after F5"
fi
echo "gui_smoke: main window $main: \"$(xdotool getwindowname "$main")\""
sleep 1
shot main

# The simulated reset shows the simulator window; its chart (client 8,8,
# 400 x 330) holds the circularity curve.
sim="$(wait_window "^Simulator$" 30)" || fail "no simulator window after the simulated reset"
echo "gui_smoke: simulator window $sim: $(xdotool getwindowgeometry "$sim" | tr '\n' ' ')"
xdotool windowraise "$sim" 2>/dev/null || true
xdotool windowfocus --sync "$sim" 2>/dev/null || true
sleep 1
shot simulator
# Drags with the left button inside the chart, in window coordinates.
drag() {
    xdotool mousemove --window "$sim" "$1" "$2" mousedown 1
    local k
    for k in 1 2 3 4 5 6 7 8; do
        xdotool mousemove --window "$sim" $(($1 + ($3 - $1) * k / 8)) $(($2 + ($4 - $2) * k / 8))
        sleep 0.05
    done
    xdotool mouseup 1
    sleep 1
}
drag 120 90 300 240
echo "gui_smoke: rubber band dragged (zoom)"
shot simulator_zoomed
drag 300 240 120 90
echo "gui_smoke: dragged right to left (undo zoom)"
shot simulator_unzoomed
# The noise edit (client 504,36): its text replaced, Enter rebuilds the tables.
xdotool mousemove --window "$sim" 548 46 click 1
sleep 0.3
xdotool key ctrl+a
xdotool type "40"
xdotool key Return
sleep 1
echo "gui_smoke: noise 40 entered"
shot simulator_noise

# A second copy must refuse to start.
"$exe" >"$work/second.out" 2>&1 &
second=$!
box="$(wait_window "^Error$" 10)" || { kill "$second" 2>/dev/null; fail "second copy showed no refusal"; }
echo "gui_smoke: second copy shows \"$(xdotool getwindowname "$box")\""
shot refusal
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key Return 2>/dev/null || true
for ((i = 0; i < 50; i++)); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$second" 2>/dev/null; then kill "$second"; fail "second copy still running"; fi
set +e
wait "$second"
rc2=$?
set -e
[[ $rc2 -ne 0 ]] || fail "second copy exited with 0"
echo "gui_smoke: second copy refused, exit code $rc2"

# Closing the main window (File > Exit) ends the program.
# File > Exit from the keyboard: the menu opens on Alt+F, Up wraps to its
# last item.
xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool key alt+f
sleep 0.5
xdotool key Up Return
for ((i = 0; i < 150; i++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then fail "program still running 15 s after the close"; fi
set +e
wait "$pid"
rc=$?
set -e
echo "gui_smoke: program ended, exit code $rc"
[[ $rc -eq 0 ]] || fail "exit code $rc"
[[ -f "$(dirname "$exe")/qmx.ini" ]] && echo "gui_smoke: settings file written next to the program"
echo "gui_smoke: PASS"
