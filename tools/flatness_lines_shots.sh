#!/usr/bin/env bash
# The lines of a flatness map and of a parallelism run on the simulator, on a
# virtual display, in English. A map with two lines (file written here) is
# opened; on its line page a 3D line file is opened into line 3 (the page
# stays "Method: Angular", the title keeps the map's name) and line 3 is
# saved alone by File › Save as; back on the map its title is still the
# map's and Menu asks the save question (Cancel keeps it); File › Save writes
# the map's own file, after which Menu asks nothing. Then a parallelism run
# in 3D with line 1 taken in from a file: Edit › Configuration › Straightness
# › Wollaston › Apply asks the run's save question; Cancel keeps line 1 and
# 3D; File › Save writes the parallelism file. The files written are read
# back here from their bytes.
#
#   tools/flatness_lines_shots.sh [program] [screenshot-folder]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core,
# dbus-x11, python3-gi, gir1.2-atspi-2.0). About two minutes: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=flatness_lines default_shots=flatness_lines_shots a11y=1 shot_prefix=flatline_
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"

flat_model="$tools/../tests/modes/run/flatness_files.py"
line_model="$tools/../tests/modes/run/straightness_dt4.py"

# The save question up: its screenshot, then the key ($2: Escape cancels).
save_question() {
    local box
    box="$(wait_window "^Warning$|^Information$|^Question$" 5)" || fail "$1: no save question"
    shot "$1"
    xdotool windowactivate --sync "$box" 2>/dev/null || true
    xdotool key "$2"
    sleep 1.5
}
no_question() {
    sleep 1.5
    if wait_window "^Warning$" 1 >/dev/null; then shot "$1_unexpected"; fail "$1: a question was asked"; fi
}

# A map of two lines (1 and 2), saved; a 3D line; parallelism line 1 in 3D.
/usr/bin/python3 "$flat_model" write "$work/map.dt5" 'methode: 0; axis number (h/v): 3 / 3' \
    0:0,0,0 0:100,2.5,0 0:200,1.5,0 0:300,-1,0 1:0,0,0 1:100,-2,0 1:200,-3.5,0 1:300,-1,0
/usr/bin/python3 "$line_model" write "$work/line3d.dt4" 3 0,0,0 100,4,1 200,6,2 300,2,1
/usr/bin/python3 "$line_model" write "$work/par1.dt4" 3 0,0,0 100,1,0.5 200,3,1 300,2,0.5

start_program
sleep 4
xdotool windowactivate --sync "$main" 2>/dev/null || true

# ---- the flatness map ----
mode_button "Flatness"
menu "File" "Open"
file_dialog_enter "^Flatness map files" "$work/map.dt5"
shot 01_map_opened
echo "$name: title after the map's file: $(title)"

# Line 3 on its line page; a 3D line file opened into it.
line_selector 3
press "push button" "Measure" 2
shot 02_line3_page
menu "File" "Open"
file_dialog_enter "^Straightness files" "$work/line3d.dt4"
shot 03_line3_opened
echo "$name: title after a 3D line opened into line 3: $(title)"
title | grep -q "Angular" || fail "the line page left the map's method"
# The line read into the empty line 3 can be previewed and printed.
for button in "Preview" "Print"; do
    state="$(/usr/bin/python3 "$tools/shown_texts.py" seek "$pid" state "QMX50" "push button" "$button")"
    echo "$name: $button after the line file: $state"
    [[ "$state" == *disabled* ]] && fail "$button greyed over the line read"
done

# Line 3 saved alone.
menu "File" "Save as"
machine_data_if_asked
file_dialog_enter "^Straightness files" "$work/line3.dt4"
[[ -s "$work/line3.dt4" ]] || fail "line 3 not written"
/usr/bin/python3 "$line_model" read "$work/line3.dt4" | tee "$shots/flatline_line3.txt"
shot 04_line3_saved_alone
echo "$name: title after line 3 saved alone: $(title)"

# Back on the map: its own title; Menu asks.
press "push button" "Back" 2
shot 05_map_back
echo "$name: map title: $(title)"
title | grep -q "line3" && fail "the map took the line's name"
press "push button" "Menu" 1
save_question 06_menu_asks Escape
shot 07_menu_cancelled

# File › Save writes the map's file: Menu then leaves unasked.
menu "File" "Save"
machine_data_question
file_dialog_enter "^Flatness map files" "$work/map_saved.dt5"
[[ -s "$work/map_saved.dt5" ]] || fail "the map's file not written"
/usr/bin/python3 "$flat_model" read "$work/map_saved.dt5" | tee "$shots/flatline_map_saved.txt"
shot 08_map_saved
echo "$name: map title after File › Save: $(title)"
press "push button" "Menu" 1
no_question 09_menu_after_save
shot 09_menu_after_save

# ---- parallelism ----
mode_button "Parallelism"
line_selector 1
press "push button" "Measure" 2
menu "File" "Open"
file_dialog_enter "^Straightness files" "$work/par1.dt4"
press "push button" "Back" 2
shot 10_parallelism_line1
echo "$name: parallelism title: $(title)"

menu "Edit" "Configuration..." 3
wait_window "^Configuration" 10 >/dev/null || fail "no configuration dialog"
press "page tab" "Straightness" 1
# The method group's radio buttons are not on the accessibility bus: the
# second item, where the dialog lays it out.
xdotool mousemove 196 266 click 1
sleep 1
shot 11_configuration_wollaston
press "push button" "Apply" 1
save_question 12_apply_asks Escape
shot 13_apply_cancelled
echo "$name: parallelism title after Apply, Cancel: $(title)"

menu "File" "Save"
machine_data_question
file_dialog_enter "^Parallelism files" "$work/parallel.dt8"
[[ -s "$work/parallel.dt8" ]] || fail "the parallelism file not written"
/usr/bin/python3 "$flat_model" read "$work/parallel.dt8" | tee "$shots/flatline_parallel.txt"
shot 14_parallelism_saved
echo "$name: parallelism title after File › Save: $(title)"
echo "$name: done"
