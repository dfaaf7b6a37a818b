#!/usr/bin/env bash
# The point-detection rule of Edit › Configuration › Positioning (the
# minimum distance between points at least twice the vibration) on the
# built-in simulator on a virtual display, from the defaults (1000 µm and
# 20 µm): 30 typed into "Minimum distance between points" and taken by
# Enter, then 600 typed into "Vibration below" and taken by Enter. After
# each the dialog is opened again and shows what was stored (30 and 15,
# then 1200 and 600); the settings file written at the end holds the same.
#
#   tools/detection_rule_shots.sh [build-folder] [screenshot-folder]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core, dbus-x11,
# python3-gi, gir1.2-atspi-2.0).
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
name=detection_rule default_shots=detection_rule_shots build_folder=1 a11y=1
source "$tools/program_session.sh" "$@"

# The two fields' places on the Positioning tab.
window_y="${FIELD_Y:-274}" vibration_y="${VIBRATION_Y:-302}" field_x="${FIELD_X:-350}"

configuration() {
    menu "Edit" "Configuration..." 2
    dlg="$(wait_window "^Configuration" 10)" || fail "no configuration dialog"
    sleep 1
    press "page tab" "Positioning" 1
}
# Types $2 into the field at height $1 and takes it by Enter; shots $3_*.
type_enter() {
    configuration
    click_in "$dlg" "$field_x" "$1"
    xdotool key End $(printf "BackSpace %.0s" $(seq 14))
    xdotool type --delay 80 -- "$2"
    sleep 0.7
    shot "${3}_1_typed"
    xdotool key Return
    wait_gone "^Configuration" 5 || fail "$3: Enter did not apply"
    configuration
    shot "${3}_2_opened_again"
    keys "$dlg" Escape
    wait_gone "^Configuration" 5 || fail "$3: the dialog did not close"
}

start_program --page=3
# The head's start-up ends before the menus are offered; a loaded machine
# takes its time.
for i in $(seq 120); do find_at "menu item" "Edit" >/dev/null 2>&1 && break; sleep 0.5; done
sleep 1
configuration
shot 00_in_force
keys "$dlg" Escape
wait_gone "^Configuration" 5 || fail "the dialog did not close"
type_enter "$window_y" 30 01_window_30
type_enter "$vibration_y" 600 02_vibration_600

/usr/bin/python3 "$tools/x11_close.py" "$main" || true
for i in $(seq 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
grep -E '^Positioning_Point_(Distance|Vibration)=' "$program/qmx.ini" | tee "${shots:-$work}/detection_rule_qmx_ini.txt"
echo "$name: OK"
