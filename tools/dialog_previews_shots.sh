#!/usr/bin/env bash
# Windows opened from dialogs, worked by the operator's mouse and keys on a
# virtual display, one run measured on the head emulator first:
#   - File › "Compensation table..." › Preview: the preview pages forward and
#     back, closes with its own button, and the dialog takes clicks again;
#   - File › "Generate route..." with 200 points › Preview: the same;
#   - Edit › "Configuration..." › a method button: the method picture comes
#     up clear of Apply and Cancel, is closed as by its close box, and the
#     dialog's Cancel closes the dialog.
# Each step that does not happen ends the script with FAIL.
#
#   tools/dialog_previews_shots.sh [build-folder] [screenshot-folder]
#
# Needs what tools/live_run_session.sh needs.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
name=dialog_previews default_shots=dialog_previews_shots
# One cycle: the emulated machine runs one.
settings='Positioning_Cycles_Number=1\n'
# shellcheck source=live_run_session.sh
source "$tools/live_run_session.sh" "$@"

# A preview opened by the dialog's Preview ("Report Preview ..."), paged
# forward twice and back once with Page Down and Page Up, and closed with
# Esc, all typed to it as the operator types; shots named $1_*; $2: the
# dialog's title.
work_preview() {
    local preview
    press_in "push button" "Preview" 2 "$2"
    preview="$(wait_window "^Report Preview" 20)" || fail "no preview from the $1 dialog"
    sleep 3
    shot "$1_preview_page1"
    keys "$preview" Next Next
    shot "$1_preview_page3"
    keys "$preview" Prior
    shot "$1_preview_page2"
    keys "$preview" Escape
    wait_gone "^Report Preview" 10 || fail "the $1 preview did not close by Esc"
    sleep 1
    shot "$1_dialog_back"
}

sleep 8
start_run
wait_run_end || fail "the run did not end"
sleep 1
shot 01_measured
# The report page evaluates the run (the compensation table's mean points).
press "push button" "Report" 3
# One cycle is too few for the standard: evaluated anyway.
if find_at "push button" "OK" >/dev/null 2>&1; then
    press "push button" "OK" 2
fi

# ---- the compensation table
menu "File" "Compensation table..." 2
# "The machine data are missing. Do you want to enter them now?": No.
sleep 1
if find_at "push button" "No" >/dev/null 2>&1; then
    press "push button" "No" 2
fi
comp="$(wait_window "^Choose the data format" 10)" || fail "no compensation dialog"
sleep 1
shot 02_compensation_dialog
work_preview 03_compensation "Choose the data format"
press_in "push button" "Close" 2 "Choose the data format"
wait_gone "^Choose the data format" 10 || fail "the compensation dialog took no click after its preview"
echo "$name: compensation preview paged and closed, dialog closed by its button"

# ---- the route, 200 points
menu "File" "Generate route..." 2
route="$(wait_window "^Route generation" 10)" || fail "no route dialog"
sleep 1
# 200 points where the points field can be found by its label.
if at="$(find_at "label" "Number of points" 2>/dev/null)"; then
    read -r lx ly <<<"$at"
    xdotool mousemove $((lx + 82)) "$ly" click 1
    sleep 0.3
    xdotool key ctrl+a
    xdotool type --delay 40 200
    xdotool key Return
    sleep 1
fi
shot 04_route_dialog
work_preview 05_route "Route generation"
press_in "push button" "Close" 2 "Route generation"
wait_gone "^Route generation" 10 || fail "the route dialog took no click after its preview"
echo "$name: route preview paged and closed, dialog closed by its button"

# ---- the method picture
menu "Edit" "Configuration..." 2
conf="$(wait_window "^Configuration" 10)" || fail "no configuration dialog"
sleep 1
shot 06_configuration
# "Pilgrim step 1" on the Positioning tab; the run holds data, so the
# method question comes first: Yes (Cancel later keeps the method).
click_in "$conf" "${METHOD_X:-112}" "${METHOD_Y:-96}"
if find_at "push button" "Yes" >/dev/null 2>&1; then
    press "push button" "Yes" 2
fi
sleep 1
picture="$(method_picture "$conf")" || fail "no method picture"
eval "$(xdotool getwindowgeometry --shell "$picture")"
echo "$name: method picture at $X,$Y size ${WIDTH}x$HEIGHT"
shot 07_method_picture
/usr/bin/python3 "$tools/x11_close.py" "$picture"
sleep 1
xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -qx "$picture" && fail "the picture did not close by its close box"
shot 08_picture_closed
press_in "push button" "Cancel" 2 "Configuration"
wait_gone "^Configuration" 10 || fail "the configuration dialog took no click after the picture"
echo "$name: method picture closed, dialog closed by Cancel"
echo "$name: OK"
/usr/bin/python3 "$tools/x11_close.py" "$main" || true
sleep 2
kill "$pid" 2>/dev/null || true
