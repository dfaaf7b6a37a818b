#!/usr/bin/env bash
# The positioning page at work on a virtual display, in Polish, with the
# built-in head simulator: the main menu's "Pozycjonowanie", the target
# points dialog (Edycja, "Punkty pozycjonowania...": 0 to 6 mm by 2),
# "Punkty z listy", Start, a cycle measured by moving the simulator's
# distance track bar with its arrow keys (the zero point, three points
# forward, the overrun, the way back), the cycle buttons, "Następny" and a
# second cycle, the live chart's pop-up menu with "Oś Y" (maximum 200 µm),
# Save (machine data, then the file), Export, and the saved file reopened
# from the recent-file list. Screenshots (pos_*.png) with tools/x11_shot.py;
# the texts shown beside each as pos_*.txt; the saved and exported files
# are copied beside them.
#
#   tools/positioning_shots.sh [path/to/qmx] [screenshot-folder]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core,
# dbus-x11, python3-gi, gir1.2-atspi-2.0). Takes about three minutes: not a
# ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [[ "${1:-}" != "--inner" ]]; then
    exe="$(realpath "${1:-build/src/app/qmx}")"
    shots="${2:-positioning_shots}"
    mkdir -p "$shots"
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inner "$exe" "$(realpath "$shots")"
fi

exe="$2"
shots="$3"
work="$(mktemp -d)"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/a11y.out" 2>&1 &
pids=("$!" "${pids[@]}")
sleep 1

program="$work/program"
mkdir -p "$program"
cp "$exe" "$program/qmx"
for d in Languages databit.rcc Preview Office; do
    [[ -e "$(dirname "$exe")/$d" ]] && cp -r "$(dirname "$exe")/$d" "$program/"
done
lng="$program/Languages/Qmx50_3D_Polski.lng"
pl() {
    awk -F= -v s="[${2:-MainForm}]" -v k="$1" '$0 == s {f = 1; next} /^\[/ {f = 0}
        f && $1 == k {sub(/^[^=]*=/, ""); sub(/\r$/, ""); print; exit}' "$lng"
}
printf '[Options]\nLanguage=pl\nType_Connection=0\nDisplay_Auto_Resolution=0\nDisplay_Width=1024\nDisplay_Height=768\n' \
    >"$program/qmx.ini"
cd "$program"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 ./qmx --simulator-if-no-head >"$work/qmx.out" 2>&1 &
pid=$!
pids=("$pid" "${pids[@]}")

fail() { echo "positioning_shots: FAIL: $*" >&2; cat "$work/qmx.out" >&2 || true; exit 1; }
shot() {
    /usr/bin/python3 "$tools/x11_shot.py" "$shots/$1.png"
    /usr/bin/python3 "$tools/shown_texts.py" texts "$pid" --skip Simulator >"$shots/$1.txt" 2>&1 || true
    echo "positioning_shots: $shots/$1.png"
}
wait_window() {
    local i id
    for ((i = 0; i < $2 * 10; i++)); do
        id="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)"
        [[ -n "$id" ]] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
press() {
    local at
    at="$(/usr/bin/python3 "$tools/shown_texts.py" find "$pid" "$1" "$2")" || return 1
    xdotool mousemove $at click 1
    sleep "${3:-1}"
}
main="$(wait_window "QMX50-3D.* - " 60)" || fail "no main window"
sim="$(wait_window "^Simulator$" 30)" || fail "no simulator window"
sleep 1
# The simulator's window at the lower right, its track bar and check boxes in view.
xdotool windowmove "$sim" 680 604
sleep 0.5

press "push button" "$(pl MenuPozycjonowanieBitBtn.caption)" 3 || fail "no Pozycjonowanie button"
shot pos_01_entry

# The target points dialog: 0 to the end point 6 by 2 mm, applied; then
# the targets come from the list.
field() {
    xdotool mousemove "$1" "$2" click --repeat 3 1
    sleep 0.2
    xdotool key ctrl+a
    xdotool type "$3"
    xdotool key Tab
    sleep 0.3
}
press "menu item" "$(pl EdycjaMenuItem.caption)" 1 || fail "no Edycja menu"
press "menu item" "$(pl PunktyPozycjonowaniaMenuItem.caption)" 2 || fail "no Punkty pozycjonowania item"
wait_window "$(pl PunktyForm.caption PunktyForm)" 10 >/dev/null || fail "no target points dialog"
press "check box" "$(pl ParametryPunktKoncowyRadioButton.caption PunktyForm)" 0.5 || fail "no end point choice"
# The end point's and the step's edits, by place (the dialog over the page).
field 405 263 6
field 405 301 2
press "push button" "$(pl ParametryObliczButton.caption PunktyForm)" 1 || fail "no Oblicz"
shot pos_02_target_points
press "push button" "$(pl ZastosujButton.caption PunktyForm)" 1 || fail "no Zastosuj"
press "menu item" "$(pl PomiarMenuItem.caption)" 1 || fail "no Pomiar menu"
press "menu item" "$(pl PunktyListaMenuItem.caption)" 1 || fail "no Punkty z listy"
# Choosing the list shows the target points dialog again: applied as it is.
wait_window "$(pl PunktyForm.caption PunktyForm)" 10 >/dev/null || fail "no target points dialog from Punkty z listy"
press "push button" "$(pl ZastosujButton.caption PunktyForm)" 1 || fail "no Zastosuj"
sleep 1
press "push button" "$(pl InfoStartBut Strings)" 3 || fail "no Start"
shot pos_03_started

# The simulated machine: the distance track bar, 1 step = 1000 counts
# (about 0.16 mm). A click on its handle (in the middle at 0) gives it the
# keys; the arrow keys then move the axis.
focus_track() {
    xdotool mousemove $((680 + 300)) $((604 + 361)) click 1
    sleep 0.3
}
track() {
    local k
    for ((k = 0; k < $2; k++)); do xdotool key "$1"; done
    sleep "${3:-2.5}"
}
# One cycle: the zero point (away by more than the window and back), three
# points forward about 2 mm apart (13 steps), the overrun, and back to the
# start, resting at each point until it is taken.
one_cycle() {
    focus_track
    track Left 10
    track Right 10 3
    track Right 13 4; track Right 13 4; track Right 13 4; track Right 13 3
    track Left 13 4; track Left 13 4; track Left 13 4; track Left 13 4
}
one_cycle
shot pos_04_first_cycle
press "push button" "$(pl PozycjonowanieCyklNastepnyButton.caption)" 3 || fail "no Następny"
one_cycle
shot pos_05_second_cycle

# The live chart's pop-up menu and "Oś Y" (the axis dialog): maximum 200 µm.
xdotool mousemove 300 400 click 3
sleep 1
shot pos_06_chart_menu
# The pop-up's items are no accessible objects: "Oś Y", its third item, by place.
xdotool mousemove 340 454 click 1
sleep 2
shot pos_07_axis_dialog
press "check box" "Auto" 0.5 || true
field 462 363 200
press "push button" "$(pl ZastosujButton.caption SkalowanieOsiForm)" 2 || true
shot pos_08_axis_applied

# Save: the machine data first, then the file dialog.
press "menu item" "$(pl PlikMenuItem.caption)" 1 || fail "no Plik menu"
press "menu item" "$(pl ZapiszMenuItem.caption)" 2 || fail "no Zapisz"
xdotool type "Frezarka testowa"
shot pos_09_machine_data
press "push button" "$(pl ZastosujButton.caption DaneMaszynaForm)" 2 || fail "no machine data dialog"
shot pos_10_save_dialog
press "push button" "Save" 2 || fail "no file dialog"
shot pos_11_saved
# Export to the same name with ".txt".
press "menu item" "$(pl PlikMenuItem.caption)" 1 || fail "no Plik menu"
press "menu item" "$(pl EksportMenuItem.caption)" 2 || fail "no Eksport"
press "push button" "Save" 2 || fail "no export dialog"
cp "$program"/*.dt2 "$program"/*.txt "$shots/" 2>/dev/null || true
# A new run clears the page; the recent-file list reads the run back.
press "push button" "$(pl ButtonMenu Strings)" 2 || true
press "push button" "$(pl MenuPozycjonowanieBitBtn.caption)" 3 || fail "no Pozycjonowanie button"
press "menu item" "$(pl PlikMenuItem.caption)" 1 || fail "no Plik menu"
saved="$(basename "$(ls "$program"/*.dt2 | head -n1)")"
press "menu item" "$saved" 3 || fail "no recent file $saved"
shot pos_12_reopened
echo "positioning_shots: done"
