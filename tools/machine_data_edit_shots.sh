#!/usr/bin/env bash
# The machine data of a held run on a virtual display against the head
# emulator, in English. One positioning run (one cycle over five targets)
# saved, then:
#
#   1. The saved file opened, Edit › Machine data, Apply with nothing
#      changed, Menu: no question (the main menu page shows).
#   2. The file opened again, Edit › Machine data, an operator typed,
#      Apply, Menu: the save question comes (Cancel keeps the edited run).
#   3. Edit › Machine data, an operator typed, Cancel: the run stays as
#      the question left it (Menu still asks: the edit of step 2 is unsaved).
#   4. The report page: File › Compensation table offered for the linear
#      run (the File menu shown).
#
#   tools/machine_data_edit_shots.sh [build-folder] [screenshot-folder]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core,
# dbus-x11, python3-gi, gir1.2-atspi-2.0). About two minutes: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=machine_data_edit default_shots=machine_data_edit_shots build_folder=1 a11y=1
settings='Positioning_Cycles_Number=1\n'
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"

# The machine-data dialog up: the operator's name typed (when $1 is given)
# and Apply or Cancel ($2).
machine_data() {
    local dialog
    menu "Edit" "Machine data" 2
    dialog="$(wait_window "^Machine data$" 10)" || fail "no machine-data dialog"
    if [[ -n "$1" ]]; then
        xdotool windowactivate --sync "$dialog" 2>/dev/null || true
        # The operator's field: fourth of the dialog's lines.
        click_in "$dialog" 300 107
        xdotool key ctrl+a
        xdotool type --delay 60 "$1"
        sleep 0.5
    fi
    snap "$3"
    press "push button" "$2" 2
    wait_gone "$dialog" 10 || true
}
open_file() {
    menu "File" "Open"
    file_dialog_enter "^Positioning files|^Open" "$work/held.dt2"
    sleep 2
}

start_emulator --motion 5 1 "$work/go" --dwell 6000
start_program --page=3
sleep 8
xdotool windowactivate --sync "$main" 2>/dev/null || true
press "push button" "Start" 3
touch "$work/go"
wait_button "Browse" 240 || fail "the cycle did not end"
menu "File" "Save as"
machine_data_if_asked
file_dialog_enter "^Positioning files" "$work/held.dt2"
machine_data_if_asked
[[ -s "$work/held.dt2" ]] || fail "no file saved"
snap 01_run_saved

# 1. Opened, the dialog applied unchanged, Menu: no question.
open_file
snap 02_file_opened
machine_data "" "Apply" 03_machine_data_unchanged
xdotool windowactivate --sync "$main" 2>/dev/null || true
press "push button" "Menu" 3
wait_window "^Information$|^Warning$|^Question$|^Attention$|^Caution$" 2 >/dev/null &&
    fail "a question came after the dialog changed nothing"
wait_button "Positioning" 10 || fail "Menu did not lead to the main menu page"
snap 04_menu_page_unasked

# 2. Opened again, an operator typed, Apply, Menu: the save question.
mode_button "Positioning"
sleep 5
open_file
machine_data "J. Nowak" "Apply" 05_machine_data_edited
xdotool windowactivate --sync "$main" 2>/dev/null || true
press "push button" "Menu" 2
cancel_question 06_menu_asks_after_the_edit

# 3. Typed, Cancel: Menu still asks (the edit of step 2 is not written).
machine_data "Someone else" "Cancel" 07_machine_data_cancelled
xdotool windowactivate --sync "$main" 2>/dev/null || true
press "push button" "Menu" 2
cancel_question 08_menu_still_asks

# 4. The report page's File menu: Compensation table offered.
if find_at "push button" "Browse" >/dev/null 2>&1; then press "push button" "Browse" 3; fi
xdotool windowactivate --sync "$main" 2>/dev/null || true
press "menu item" "File" 1
snap 09_file_menu_on_report
xdotool key Escape
echo "$name: done"
