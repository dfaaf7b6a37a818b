#!/usr/bin/env bash
# The straightness reference against a held three-axis positioning run (its
# side axes are evaluated against it), on a virtual display against the head
# emulator, in English:
#
#   1. A three-axis run of one cycle over five targets, browsed: the status
#      line names the run's method.
#   2. Edit › Configuration › Straightness, "Least squares", Apply: the run's
#      save question comes; Cancel keeps the run, and Configuration opened
#      again still shows the run's reference ("End points").
#   3. The same with the run saved (File › Save as): Apply starts afresh
#      without a question; the file opened again is evaluated against the
#      reference now in force.
#
#   tools/held_reference_shots.sh [build-folder] [screenshot-folder]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core,
# dbus-x11, python3-gi, gir1.2-atspi-2.0). About two minutes: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=held_reference default_shots=held_reference_shots build_folder=1 a11y=1 shot_prefix=hr_
settings='Positioning_Cycles_Number=1\nPositioning_Method=0\nStraightness_Statistics_Type=0\n'
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"

unsaved="$(en InfoPomNieZap Strings)"
[[ -n "$unsaved" ]] || fail "no save question text in the language file"

# Configuration's Straightness tab; "$1": the reference to choose ("" none),
# "$2": the screenshot; Apply when a reference was chosen, else Cancel.
reference_tab() {
    local dialog
    menu "Edit" "Configuration..." 2
    dialog="$(wait_window "^Configuration" 10)" || fail "no configuration dialog"
    sleep 1
    press "page tab" "Straightness" 1.5
    if [[ -n "$1" ]]; then
        # The choice by its accelerator where the bus names it otherwise.
        if find_at "radio button" "$1" >/dev/null 2>&1; then press "radio button" "$1" 1
        else xdotool key "alt+$(tr "[:upper:]" "[:lower:]" <<<"${1:0:1}")"; sleep 1; fi
    fi
    snap "$2"
    if [[ -n "$1" ]]; then
        press "push button" "Apply" 2
    else
        press "push button" "Cancel" 2
    fi
}

start_emulator --motion 5 1 "$work/go" --dwell 6000
start_program --page=3
sleep 8
xdotool windowactivate --sync "$main" 2>/dev/null || true
three_axes 00_three_axes
press "push button" "Start" 3
touch "$work/go"
wait_button "Browse" 240 || fail "the cycle did not end"
press "push button" "Browse" 3
snap 01_three_axis_run_browsed

# 2. Another reference over the unsaved run: asked, Cancel keeps it.
reference_tab "Least squares" 02_least_squares_chosen
cancel_question 03_save_question_at_apply
snap 04_run_kept
reference_tab "" 05_reference_still_the_runs

# 3. Saved, then another reference: started afresh unasked; reopened.
menu "File" "Save as"
machine_data_question
machine_data_if_asked
file_dialog_enter "^Positioning files" "$work/held3d.dt2"
machine_data_if_asked
[[ -s "$work/held3d.dt2" ]] || fail "no file saved"
reference_tab "Least squares" 06_least_squares_over_the_saved_run
machine_data_question
snap 07_started_afresh
menu "File" "Open"
file_dialog_enter "^Positioning files|^Open" "$work/held3d.dt2"
sleep 2
snap 08_reopened

echo quit >&7
/usr/bin/python3 "$tools/x11_close.py" "$main" || true
sleep 2
echo "$name: done"
