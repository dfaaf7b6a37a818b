#!/usr/bin/env bash
# Smoke run of the windowed program on a virtual display: the splash screen
# appears, F5 picks the simulated head, the main window appears, a second copy
# is refused, closing the main window ends the program.
#
#   tools/gui_smoke.sh [path/to/qmx] [screenshot-folder]
#
# Needs xvfb-run and xdotool; screenshots only when ImageMagick's "import" is
# present and a folder is given.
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
"$exe" >"$work/qmx.out" 2>&1 &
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

xdotool windowfocus --sync "$splash" 2>/dev/null || true
xdotool key F5
echo "gui_smoke: F5 pressed"

main="$(wait_window "QMX50-3D" 30)" || fail "no main window after F5"
echo "gui_smoke: main window $main: \"$(xdotool getwindowname "$main")\""
sleep 1
shot main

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
