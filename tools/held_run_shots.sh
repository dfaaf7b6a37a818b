#!/usr/bin/env bash
# The held run against the next run's settings, on a virtual display against
# the head emulator, in English. One positioning run (one cycle over five
# targets) walked through three controls:
#
#   1. On the report page (Browse), Edit › Configuration, "Measure
#      straightness and squareness at the same time" ticked, Apply: the run's
#      save question comes; Cancel keeps the run (Menu asks again; Cancel).
#   2. Back on the measuring page, the service code, "Reload settings",
#      Back, File › Save as: the file's header keeps the run's date and
#      meteo.
#   3. That file opened again, the report chart's "Delete first point", then
#      Menu: the save question comes (Cancel keeps the edited run).
#
#   tools/held_run_shots.sh [build-folder] [screenshot-folder]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core,
# dbus-x11, python3-gi, gir1.2-atspi-2.0). About two minutes: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=held_run default_shots=held_run_shots build_folder=1 a11y=1
settings='Positioning_Cycles_Number=1\n'
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"

unsaved="$(en InfoPomNieZap Strings)"
[[ -n "$unsaved" ]] || fail "no save question text in the language file"

service_code() {
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    xdotool key --delay 120 4 7 1 2 0 5 8 3
    sleep 2
}
# The header's measurement date and air temperature, as a file holds them.
file_header() {
    /usr/bin/python3 - "$1" <<'EOF'
import sys
data = open(sys.argv[1], "rb").read()
def field(at):
    return data[at + 1:at + 1 + data[at]].decode("latin-1")
print("date:", repr(field(505)))
EOF
}

start_emulator --motion 5 1 "$work/go" --dwell 6000
start_program --page=3
sleep 8
xdotool windowactivate --sync "$main" 2>/dev/null || true
press "push button" "Start" 3
touch "$work/go"
wait_button "Browse" 240 || fail "the cycle did not end"
snap 01_run_finished
press "push button" "Browse" 3
snap 02_report_page

# 1. Configuration's straightness and squareness box, Apply.
menu "Edit" "Configuration" 3
dialog="$(wait_window "^Configuration$" 10)" || fail "no configuration dialog"
press "check box" "Measure straightness and squareness at the same time" 1
snap 03_configuration_box_ticked
press "push button" "Apply" 2
cancel_question 04_save_question_at_apply
wait_gone "$dialog" 10 || true
snap 05_after_cancel
xdotool windowactivate --sync "$main" 2>/dev/null || true
press "push button" "Menu" 2
cancel_question 06_menu_still_asks

# 2. The service page's Reload settings, Back, Save as (the code typed on
# the measuring page, to which the report's Back leads).
press "push button" "Back" 3
service_code
wait_button "Reload settings" 60 || fail "no service page"
snap 07_service_page
press "push button" "Reload settings" 2
press "push button" "Back" 3
snap 08_back_on_the_run
menu "File" "Save as"
machine_data_question
machine_data_if_asked
file_dialog_enter "^Positioning files" "$work/held.dt2"
machine_data_if_asked
[[ -s "$work/held.dt2" ]] || fail "no file saved"
cp "$work/held.dt2" "$shots/" 2>/dev/null || true
file_header "$work/held.dt2" | tee "$shots/${shot_prefix:-}09_saved_header.txt"
grep -q "date: ''" "$shots/${shot_prefix:-}09_saved_header.txt" && fail "the reload emptied the run's date"
snap 09_saved

# 3. The file opened, its first point deleted, Menu.
menu "File" "Open"
file_dialog_enter "^Positioning files|^Open" "$work/held.dt2"
sleep 2
snap 10_file_opened
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + WIDTH * 35 / 100)) $((Y + HEIGHT * 45 / 100)) click 3
sleep 1
press "menu item" "Delete first point" 2
snap 11_first_point_deleted
press "push button" "Menu" 2
cancel_question 12_menu_asks_after_the_edit
snap 13_edit_kept
echo "$name: done"
