#!/usr/bin/env bash
# Typed environment values, sensor-or-typed choices and the base length on a
# virtual display with the built-in head simulator (its station is a
# wireless one), in English. A typed pressure of 1013.2 hPa with its sensor
# off: Configuration › Environment's inHg applied re-shows it (29.9 inHg)
# and stores nothing; "Humidity from the sensor" cleared in Configuration
# clears the readout page's wireless box too; Configuration › Coefficients'
# base length 250 mm applied is what the straightness page and Edit › Base
# length show. After Exit qmx.ini is read back with Python's configparser
# (typed_qmx_ini_*.txt); the program started again shows the same.
#
#   tools/typed_values_shots.sh [path/to/qmx] [screenshot-folder]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core,
# dbus-x11, python3-gi, gir1.2-atspi-2.0). About two minutes: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=typed_values default_shots=typed_values_shots a11y=1 shot_prefix=typed_
settings='Pressure_CheckBox=0\nPressure=10132\nPressure_Unit=0\nHumidity=45\n'
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"

# Configuration opened from the main menu's button, tab $1 in front.
open_configuration() {
    press "push button" "$(en LinioweKonfiguracjaButton.caption)" 2
    conf="$(wait_window "^Configuration" 10)" || fail "no configuration dialog"
    sleep 0.5
    press "page tab" "$(en "$1" KonfiguracjaForm)" 1
}
apply_configuration() { press "push button" "$(en ZastosujButton.caption KonfiguracjaForm)" 3; }
# qmx.ini after Exit, as configparser reads it.
read_ini() {
    /usr/bin/python3 - "$program/qmx.ini" <<'EOF' | tee "${shots:-$work}/${shot_prefix}qmx_ini_$1.txt"
import configparser, sys
ini = configparser.ConfigParser(interpolation=None)
ini.optionxform = str
ini.read(sys.argv[1], encoding="utf-8-sig")
o = ini["Options"]
for k in ("Pressure", "Pressure_Unit", "Pressure_CheckBox", "Humidity", "Humidity_CheckBox", "Base_Lenght"):
    print(k, "=", o.get(k, "absent"))
EOF
}
exit_program() {
    menu "$(en PlikMenuItem.caption)" "$(en KoniecMenuItem.caption)" 3
    wait_gone "QMX50-3D" 20 || fail "the program did not end"
}
readout_page() {
    sim="$(wait_window "^Simulator$" 30)" || fail "no simulator window"
    xdotool windowmove "$sim" 680 604
    sleep 1
    wait_button "$(en MenuLinioweBitBtn.caption)" 90 || fail "no main menu"
    press "push button" "$(en MenuLinioweBitBtn.caption)" 5
}

start_program
readout_page
snap 01_readout_typed_1013_2_hPa

# ---- inHg applied: re-shown, nothing stored ----
open_configuration MeteoTabSheet.caption
# The unit's radio item (its text carries no name on the bus): by place.
xdotool mousemove ${INHG_AT:-406 266} click 1
sleep 1
# Humidity typed instead of the station's.
press "check box" "$(en MeteoWilgotnoscCheckBox.caption KonfiguracjaForm)" 1
snap 02_configuration_inHg_humidity_typed
apply_configuration
sleep 2
snap 03_readout_29_9_inHg_humidity_box_cleared

# ---- base length 250 mm applied ----
open_configuration MeteoTabSheet.caption
# Coefficients: the tab row scrolled by its right arrow (by place) first.
xdotool mousemove ${TAB_ARROW_AT:-821 132} click --repeat 3 --delay 300 1
sleep 1
press "page tab" "$(en WspolczynnikiTabSheet.caption KonfiguracjaForm)" 1
# The base length field (no name on the bus): by place.
xdotool mousemove ${BASE_AT:-426 167} click --repeat 3 1
sleep 0.3
xdotool key ctrl+a
xdotool type "250"
sleep 0.5
snap 04_configuration_base_length_250
apply_configuration
press "push button" "$(en ButtonMenu Strings)" 4
mode_button "$(en MenuProstoliniowoscBitBtn.caption)"
sleep 2
snap 05_straightness_page_base_length
menu "$(en EdycjaMenuItem.caption)" "$(en DlugoscPodstawkaMenuItem.caption)" 2
snap 06_edit_base_length_dialog
xdotool key Escape
sleep 1

exit_program
read_ini after_first_run

# ---- started again ----
start_program
readout_page
snap 07_readout_after_restart
# The readout page has no menu bar: the main menu's Exit.
press "push button" "$(en ButtonMenu Strings)" 4
press "push button" "$(en KoniecMenuItem.caption)" 3
wait_gone "QMX50-3D" 20 || fail "the program did not end"
read_ini after_restart
echo "typed_values: done"
