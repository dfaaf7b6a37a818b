#!/usr/bin/env bash
# A run held by its page when the state bar's lamps or the service page are
# used, as an operator meets it, on a virtual display in English. PART is
# one of:
#   lamp_positioning  a positioning run on the head emulator's machine, the
#                     beam cut ("signal off" on its control): the Signal
#                     lamp blinks; a click on it asks "A measurement is in
#                     progress…"; No keeps the run; the second click's Yes
#                     finishes it and asks the save question; Yes writes
#                     the file, whose points are read back here
#   lamp_velocity     a velocity run on the simulator, the beam cut (its
#                     "Signal OK" box): the Signal lamp's click asks, Yes
#                     and the save question's Yes write the run's file
#   service_exit      a velocity run on the simulator, the service code
#                     typed: the question; Yes opens the service page, its
#                     Exit asks the save question, whose Yes writes the
#                     file (read back here) before the program ends
#   service_back      a positioning run on the emulator's machine, the
#                     service code typed mid-run: No keeps the run, which
#                     takes every target (the file read back)
#
#   tools/lamps_service_shots.sh [build-folder] [screenshot-folder] [PART...]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core,
# dbus-x11, python3-gi, gir1.2-atspi-2.0). About a minute a part: not a
# ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=lamps_service default_shots=lamps_service_shots build_folder=1 a11y=1
# The emulated machine visits its targets once: a run of one cycle.
settings='Positioning_Cycles_Number=1\n'
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"
parts="${*:4}"
parts="${parts:-lamp_positioning lamp_velocity service_exit service_back}"

question="$(en InfoAplTrakPom Strings)"
unsaved="$(en InfoPomNieZap Strings)"
[[ -n "$question" && -n "$unsaved" ]] || fail "no question texts in the language file"
# The simulator's "Signal OK" box cleared: the beam cut.
cut_simulator_beam() {
    local at
    at="$(seek find "Simulator" "check box" "Signal OK")" || fail "no Signal OK box on the simulator"
    xdotool mousemove $at click 1
    sleep 3
}
# The points of a positioning file: cycle, point, target, forward and
# backward value in µm ("--" where none was measured).
file_points() {
    /usr/bin/python3 - "$1" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
at = 1187
cycles, = struct.unpack_from("<i", data, at); at += 4
for c in range(cycles):
    points, = struct.unpack_from("<i", data, at); at += 4
    for p in range(points):
        target, xa, xr = struct.unpack_from("<3d", data, at); at += 24
        back = "--" if xr >= 1e14 else f"{xr:.3f}"
        print(f"cycle {c + 1} point {p}: target {target:g} forward {xa:.3f} backward {back}")
EOF
}
# The measurement date a file's header holds.
file_date() {
    /usr/bin/python3 - "$1" <<'EOF'
import sys
data = open(sys.argv[1], "rb").read()
print(data[506:506 + data[505]].decode("latin-1"))
EOF
}
# The save question answered Yes and the file written as $1 in the work
# folder (the machine data asked for go as shown).
save_as() {
    wait_text "$unsaved" 10 || fail "no save question"
    shot "$2"
    press "push button" "Yes" 2
    machine_data_question
    machine_data_if_asked
    wait_button "Save" 10 || fail "no save dialog"
    xdotool key ctrl+a
    xdotool type --delay 20 "$work/$1"
    xdotool key Return
    sleep 3
    machine_data_question
    local saved
    saved="$(find "$work" -maxdepth 1 -name "$1.dt*" | head -n1)"
    [[ -n "$saved" ]] || fail "no file written for $1"
    [[ -z "$shots" ]] || cp "$saved" "$shots/"
    echo "$name: saved $(basename "$saved") ($(stat -c %s "$saved") bytes), measured on: $(file_date "$saved")"
    last_saved="$saved"
}
# A positioning run on the emulated machine, measuring for $1 s.
positioning_run() {
    start_emulator --motion 5 1 "$work/go" --dwell 4000
    start_program --page=3
    sleep 8
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    press "push button" "Start" 3
    touch "$work/go"
    sleep "$1"
}

for part in $parts; do
    shot_prefix="${part}_"
    case "$part" in
    lamp_positioning)
        positioning_run 14
        shot 01_measuring
        echo "signal off" >&7
        sleep 3
        snap 02_cut
        lamp 2
        wait_text "$question" 10 || fail "the Signal lamp asked nothing"
        shot 03_question
        press "push button" "No" 2
        find_at "push button" "Stop" >/dev/null 2>&1 || fail "No did not keep the run"
        snap 04_kept
        lamp 2
        wait_text "$question" 10 || fail "the second click asked nothing"
        press "push button" "Yes" 3
        save_as lamp_positioning 05_save_question
        file_points "$last_saved" | tee "${shots:-$work}/lamp_positioning_points.txt"
        snap 06_entered_again
        ;;
    lamp_velocity)
        start_program --page=6
        sleep 6
        xdotool windowactivate --sync "$main" 2>/dev/null || true
        press "push button" "Start" 3
        sleep 5
        cut_simulator_beam
        snap 01_cut
        lamp 2
        wait_text "$question" 10 || fail "the Signal lamp asked nothing"
        shot 02_question
        press "push button" "Yes" 3
        save_as lamp_velocity 03_save_question
        snap 04_entered_again
        ;;
    service_exit)
        start_program --page=6
        sleep 6
        xdotool windowactivate --sync "$main" 2>/dev/null || true
        press "push button" "Start" 3
        sleep 5
        snap 01_measuring
        service_code
        wait_text "$question" 10 || fail "the service code asked nothing"
        shot 02_question
        press "push button" "Yes" 3
        find_at "push button" "Back" >/dev/null 2>&1 || fail "no service page"
        snap 03_service_page
        press "push button" "Exit" 2
        save_as service_exit 04_save_question
        for ((i = 0; i < 40; i++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
        kill -0 "$pid" 2>/dev/null && fail "the program did not end"
        echo "$name: the program ended after the save"
        ;;
    service_back)
        positioning_run 12
        snap 01_measuring
        service_code
        wait_text "$question" 10 || fail "the service code asked nothing"
        shot 02_question
        press "push button" "No" 2
        snap 03_kept
        wait_button "Browse" 240 || fail "the run did not end"
        snap 04_every_target
        menu "File" "Save as"
        machine_data_question
        machine_data_if_asked
        file_dialog_enter "^Positioning files" "$work/service_back.dt2"
        machine_data_if_asked
        [[ -s "$work/service_back.dt2" ]] || fail "no file saved"
        file_points "$work/service_back.dt2" | tee "${shots:-$work}/service_back_points.txt"
        ;;
    *) fail "no part $part" ;;
    esac
    kill "$pid" 2>/dev/null || true
    [[ -n "${emu:-}" ]] && { kill "$emu" 2>/dev/null || true; exec 7>&-; rm -f "$work/emu.ctl" "$work/go"; emu=""; pty=""; }
    sleep 2
done
echo "$name: done"
