#!/usr/bin/env bash
# The interval recorder and the readout's environment values on a virtual
# display with the built-in head simulator, in English. The axis moved off
# zero, the recorder started; Menu leaves the page (the recorder pauses and
# says so), the readout entered again (its entry zeroes): the recorder stays
# paused until Start. The unit button (mm to µm) holds it; Start then says
# why and adds nothing; back in mm, Start goes on. Configuration › Apply on
# the readout keeps the reading and its digits. The air and material
# temperatures unticked and typed in °F after an Apply change the reading
# at once. The rows saved, copied beside the screenshots with the texts
# shown at each screenshot (recorder_*.txt).
#
#   tools/recorder_readout_shots.sh [path/to/qmx] [screenshot-folder]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core,
# dbus-x11, python3-gi, gir1.2-atspi-2.0). About two minutes: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=recorder_readout default_shots=recorder_readout_shots a11y=1 shot_prefix=recorder_
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"

# The simulated axis moved by n steps (its track bar takes the arrow keys).
move_axis() {
    xdotool mousemove $((680 + 300)) $((604 + 361)) click 1
    sleep 0.3
    for ((k = 0; k < $1; k++)); do xdotool key Right; sleep 0.3; done
}
rec_press() { press "push button" "$(en "$1" RejestracjaForm)" "${2:-1}"; }
# Configuration › Apply from the readout page's button, with the
# environment tab's temperature unit item $1 (an empty $1: no change).
apply_configuration() {
    press "push button" "$(en LinioweKonfiguracjaButton.caption)" 2
    local conf
    conf="$(wait_window "^Configuration" 10)" || fail "no configuration dialog"
    sleep 0.5
    if [[ -n "$1" ]]; then
        press "page tab" "$(en MeteoTabSheet.caption KonfiguracjaForm)" 1
        # The unit's radio item (its text carries no name on the bus): by place.
        xdotool mousemove $1 click 1
        sleep 1
        snap "$2"
    fi
    press "push button" "$(en ZastosujButton.caption KonfiguracjaForm)" 3
}

start_program
sim="$(wait_window "^Simulator$" 30)" || fail "no simulator window"
xdotool windowmove "$sim" 680 604
sleep 1
wait_button "$(en MenuLinioweBitBtn.caption)" 90 || fail "no main menu"

# ---- the readout page, the recorder records ----
press "push button" "$(en MenuLinioweBitBtn.caption)" 5
move_axis 4
press "push button" "$(en LinioweRejestracjaButton.caption)" 2
rec="$(wait_window "^$(en RejestracjaForm.caption RejestracjaForm)$" 10)" || fail "no recorder window"
xdotool windowmove "$rec" 10 645
sleep 0.5
rec_press StartButton.caption 4
snap 01_recording_on_the_readout_page

# ---- Menu and back: paused, and held after the entry's zero ----
press "push button" "$(en ButtonMenu Strings)" 4
snap 02_paused_off_the_page
press "push button" "$(en MenuLinioweBitBtn.caption)" 6
snap 03_back_on_the_page_still_held
rec_press StartButton.caption 4
snap 04_resumed_by_start

# ---- a unit change holds it ----
press "push button" "$(en LinioweWyswietlaczJednostkaButton.caption)" 4
snap 05_held_by_the_unit_change
rec_press StartButton.caption 2
snap 06_start_says_why
press "push button" "OK" 1
press "push button" "$(en LinioweWyswietlaczJednostkaButton.caption)" 1
rec_press StartButton.caption 4
snap 07_back_in_mm_recording_again

# ---- Configuration › Apply keeps the reading ----
move_axis 3
sleep 2
snap 08_before_apply
apply_configuration "" ""
sleep 2
snap 09_after_apply_reading_kept
rec_press StopButton.caption 1

# ---- typed temperatures in °F, in force at once ----
apply_configuration "196 243" 10_configuration_fahrenheit
sleep 1
# The simulator's station is a wireless one: its group's boxes.
for box in LinioweWiTemperaturaPowietrzaCheckBox.caption LinioweWiTemperaturaBazyCheckBox.caption; do
    press "check box" "$(en "$box")" 1
done
sleep 2
snap 11_sensors_unticked_68F
# The air and material temperature fields are the first two shown edits of
# the meteo group (no names on the bus): by place beside their boxes.
type_beside() {
    local at lx ly
    at="$(find_at "check box" "$(en "$1")")" || fail "no box $1"
    read -r lx ly <<<"$at"
    xdotool mousemove $((lx + 140)) "$ly" click --repeat 3 1
    sleep 0.3
    xdotool key ctrl+a
    xdotool type "$2"
    xdotool key Return
    sleep 2
}
type_beside LinioweWiTemperaturaBazyCheckBox.caption 104
snap 12_material_104F
type_beside LinioweWiTemperaturaPowietrzaCheckBox.caption 50
snap 13_air_50F
type_beside LinioweWiTemperaturaPowietrzaCheckBox.caption 68
type_beside LinioweWiTemperaturaBazyCheckBox.caption 68
snap 14_both_68F

# ---- the rows saved ----
xdotool windowactivate --sync "$rec" 2>/dev/null || true
rec_press ZapisButton.caption 2
xdotool key ctrl+a
xdotool type "$work/rows.txt"
xdotool key Return
sleep 2
[[ -s "$work/rows.txt" ]] || fail "no rows written"
[[ -z "$shots" ]] || iconv -f cp1250 -t utf-8 "$work/rows.txt" >"$shots/recorder_rows.txt"
echo "recorder_readout: rows written:"
iconv -f cp1250 -t utf-8 "$work/rows.txt"
echo "recorder_readout: done"
