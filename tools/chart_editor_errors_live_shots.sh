#!/usr/bin/env bash
# The chart editor's failures shown to the operator, on a virtual display
# against the head emulator, in English. The editor is opened by a double
# click on the live chart (a dialog without an owner); on "Export" the
# picture is saved into a folder that does not exist, then with a width of
# -5; on "Chart > Axis" the left axis' minimum is set above its maximum.
# Each must show the program's error box; its texts are printed and each
# box is photographed before it is closed.
#
#   tools/chart_editor_errors_live_shots.sh [build-folder] [screenshot-folder]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core, dbus-x11,
# python3-gi, gir1.2-atspi-2.0). About a minute: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=chart_editor_errors
default_shots=chart_editor_errors_shots
# shellcheck source=live_run_session.sh
source "$tools/live_run_session.sh" "$@"

fail() {
    echo "$name: FAIL: $*" >&2
    /usr/bin/python3 "$tools/shown_texts.py" texts "$pid" >&2 || true
    tail -20 "$work/qmx.out" >&2 || true
    exit 1
}

# The error box: its text (matching $2) shown, printed and photographed,
# then closed with its OK button.
error_box() {
    local shotname="$1" expected="$2" i texts=""
    for ((i = 0; i < 20; i++)); do
        texts="$(/usr/bin/python3 "$tools/shown_texts.py" texts "$pid" 2>/dev/null | grep -E -- "$expected" || true)"
        [[ -n "$texts" ]] && break
        sleep 0.5
    done
    [[ -n "$texts" ]] || fail "no error box saying \"$expected\" ($shotname)"
    echo "$name: $shotname: $texts"
    shot "$shotname"
    xdotool key Return
    sleep 1.5
}

start_run
sleep "${FIRST_WAIT:-8}"
open_chart_editor

# Export > Picture saved into a missing folder.
press "page tab" "Export" 1.5
press "push button" "Save..." 1
sleep 2
xdotool key ctrl+a
xdotool type --delay 30 -- "/no/such/folder/chart.bmp"
sleep 0.5
shot errors_01_save_into_missing_folder
xdotool key Return
error_box errors_02_missing_folder_box "/no/such/folder"
[[ ! -e /no/such/folder/chart.bmp ]] || fail "a file appeared in the missing folder"

# Export > Picture > Size: a width of -5, then "Save...".
press "page tab" "Size" 1
# The width box lies above "Keep aspect ratio" (its text boxes have no
# name on the accessibility bus).
at="$(find_at "check box" "Keep aspect ratio")" || fail "no size page"
read -r xa ya <<<"$at"
xdotool mousemove $((xa + ${WIDTH_DX:-17})) $((ya + ${WIDTH_DY:--56})) click --repeat 3 --delay 80 1
xdotool key ctrl+a
xdotool type --delay 80 -- "-5"
sleep 0.5
shot errors_03_width_minus_5
press "push button" "Save..." 1
error_box errors_04_width_box "picture width must"

# Chart > Axis: the left axis' minimum above its maximum.
press "page tab" "Chart" 1
press "page tab" "Axis" 1.5
press "page tab" "Minimum" 1
press "push button" "Change..." 1.5
wait_window "^Minimum " 10 >/dev/null || fail "no limit dialog for the minimum"
xdotool key ctrl+a
xdotool type --delay 50 -- "99999"
press "push button" "OK" 1.5
error_box errors_05_minimum_above_maximum_box "Minimum Value must"
shot errors_06_axis_after

xdotool windowfocus --sync "$editor" 2>/dev/null || true
xdotool key Escape
sleep 2
echo quit >&7
sleep 1
wait "$emu" 2>/dev/null || true
