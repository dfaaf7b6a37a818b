#!/usr/bin/env bash
# A positioning run whose last cycle is still empty holds its measured
# values, shown on a virtual display against the head emulator, in English.
#
# "positioning" (the default): the machine visits six targets 2 mm apart in
# one cycle; when the run has ended by itself, "&Next" begins a second cycle
# and Stop ends it before any point (the last cycle empty). Then the File
# menu (Save, Save as, Compensation table and Export enabled), Edit ›
# Configuration with another method (the method question: Yes) and Apply
# (the save question: Cancel keeps the run and the method), File › Save
# (the file holds the measured cycle and the empty one, read back from its
# bytes here), and Menu, which now goes on unasked.
#
# "mps": the main menu's MPS, axis 2 measured the same way (the readout's
# "&Next", the positioning page in 3D, Next and Stop), then "&Back": the MPS
# page holds the axis, and its Menu asks before the axis goes (No keeps it).
#
#   tools/has_data_shots.sh [build-folder] [screenshot-folder] [positioning|mps]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core,
# dbus-x11, python3-gi, gir1.2-atspi-2.0). About two minutes each: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=has_data default_shots=has_data_shots build_folder=1 a11y=1
settings='Positioning_Cycles_Number=1\n'
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"
walk="${4:-positioning}"
shot_prefix="${walk}_"

open_menu() {
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    press "menu item" "$1" 1
}
# Enabled or disabled: a File menu item, the menu open.
item_state() { /usr/bin/python3 "$tools/shown_texts.py" seek "$pid" state "QMX50" "menu item" "$1"; }
# A message box up: its screenshot, then the key given.
answer_box() {
    local box
    box="$(wait_window "^Information$|^Warning$|^Question$|^Attention$|^Caution$" 5)" || fail "no question for $1"
    sleep 0.5
    shot "$1"
    /usr/bin/python3 "$tools/shown_texts.py" texts "$pid" >"$shots/${shot_prefix}$1.txt" 2>&1 || true
    xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box" 2>/dev/null || true
    xdotool key "$2"
    sleep 1.5
}
# The method picture a method button shows is modal over the dialog until
# closed: closed by its close box, as the operator does before Apply.
close_method_picture() {
    local picture
    picture="$(method_picture "$1")" || fail "no method picture"
    /usr/bin/python3 "$tools/x11_close.py" "$picture"
    sleep 1
}
no_box() {
    if wait_window "^Information$|^Warning$|^Question$|^Attention$|^Caution$" 3 >/dev/null; then
        shot "$1_unexpected"
        fail "$1: a question was asked"
    fi
}
file_points() {
    /usr/bin/python3 - "$1" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
at = 1187
cycles, = struct.unpack_from("<i", data, at); at += 4
print(f"{cycles} cycles")
for c in range(cycles):
    points, = struct.unpack_from("<i", data, at); at += 4
    print(f"cycle {c + 1}: {points} points")
    for p in range(points):
        target, xa, xr = struct.unpack_from("<3d", data, at); at += 24
        back = "--" if xr >= 1e14 else f"{xr:.3f}"
        print(f"  point {p}: target {target:g} forward {xa:.3f} backward {back}")
EOF
}
# One cycle measured to its end by the machine, then Next and Stop: the
# run holds the cycle and a begun, empty one.
cycle_next_stop() {
    press "push button" "Start" 3
    touch "$work/go"
    wait_button "Browse" 240 || fail "the cycle did not end"
    shot "$1_cycle_measured"
    press "push button" "Next" 2
    shot "$1_next_begun"
    press "push button" "Stop" 3
    wait_button "Browse" 15 || fail "no cycle buttons after Stop"
    shot "$1_stopped_last_cycle_empty"
}

start_emulator --motion 6 1 "$work/go" --dwell 4000
if [[ "$walk" == positioning ]]; then
    start_program --page=3
    sleep 6
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    cycle_next_stop 01

    # The File menu: what the run offers.
    open_menu "File"
    states=""
    for item in "Save" "Save as" "Compensation table" "Export"; do
        states+="$item: $(item_state "$item")"$'\n'
    done
    printf '%s' "$states" | tee "$shots/${shot_prefix}02_file_menu_states.txt"
    shot 02_file_menu
    xdotool key Escape
    sleep 0.5
    grep -q disabled <<<"$states" && fail "a File item is greyed over the measured run"

    # Configuration: another method, then Apply.
    open_menu "Edit"
    press "menu item" "Configuration" 3
    dialog="$(wait_window "^Configuration$" 10)" || fail "no configuration dialog"
    shot 03_configuration
    # The method buttons paint their own captions: "Pilgrim step 1" is the
    # second, 117 pixels above the "Forward measurement only" check box.
    read -r x y <<<"$(find_at "check box" "Forward measurement only")" || fail "no configuration page"
    xdotool mousemove $((x + 10)) $((y - 117)) click 1
    sleep 1
    answer_box 04_method_question Return
    shot 05_method_chosen
    close_method_picture "$dialog"
    press "push button" "Apply" 2
    answer_box 06_save_question_at_apply Escape
    sleep 1
    shot 07_after_cancel
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    title="$(xdotool getwindowname "$main")"
    echo "title after Cancel: $title" | tee "$shots/${shot_prefix}07_title.txt"
    [[ "$title" == *"Method: Linear"* ]] || fail "the method changed under the run"

    # File › Save writes the run; the file holds both cycles.
    open_menu "File"
    press "menu item" "Save" 2
    if at="$(find_at "push button" "No")"; then
        shot 08a_machine_data_question
        xdotool mousemove $at click 1
        sleep 1.5
    fi
    if wait_window "^Machine data$" 3 >/dev/null; then
        shot 08b_machine_data
        press "push button" "Apply" 2
    fi
    file_dialog_enter "^Positioning files" "$work/empty_last.dt2"
    [[ -s "$work/empty_last.dt2" ]] || fail "no file saved"
    cp "$work/empty_last.dt2" "$shots/${shot_prefix}saved.dt2"
    file_points "$work/empty_last.dt2" | tee "$shots/${shot_prefix}08_file_points.txt"
    shot 08_saved
    press "push button" "Menu" 2
    no_box 09_menu_after_save
    shot 09_menu_after_save
else
    start_program
    sleep 4
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    # The menu's carousel turned until it shows "MPS".
    for ((i = 0; i < 8; i++)); do
        find_at "push button" "MPS" >/dev/null 2>&1 && break
        press "push button" ">" 1
    done
    press "push button" "MPS" 3
    at="$(find_at "radio button" "Axis 2" || find_at "check box" "Axis 2")" && xdotool mousemove $at click 1
    sleep 1
    shot 01_mps_page
    press "push button" "Measure" 4
    shot 02_readout
    press "push button" "Next" 6
    cycle_next_stop 03
    press "push button" "Back" 3
    shot 04_mps_after_back
    /usr/bin/python3 "$tools/shown_texts.py" texts "$pid" >"$shots/${shot_prefix}04_mps_after_back.txt" 2>&1 || true
    press "push button" "Menu" 2
    answer_box 05_menu_question Escape
    shot 06_after_no
    wait_button "Measure" 3 || fail "Menu left the MPS page"
fi
echo "$name: $walk done"
