#!/usr/bin/env bash
# An MPS axis measured and stopped by the operator, on a virtual display
# against the head emulator, in English: the MPS page, axis 1's readout and
# its positioning page in 3D, Start; Stop's state read every second from
# the run's start (waiting for the first point, then through each point's
# side-axis averaging) and written to stop_states.txt, where one "disabled"
# fails the walk; Stop pressed mid-cycle, the page on its cycle buttons with
# the points kept; Back, the MPS page holding the axis.
#
# The machine rests DWELL ms (default 5000) at each target: a three-axis
# point needs its acceptance and the side axes' 3 s averaging inside the
# rest; with the emulator's own 2200 ms none is ever taken.
#
#   [DWELL=ms] tools/mps_stop_shots.sh [build-folder] [screenshot-folder]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core,
# dbus-x11, python3-gi, gir1.2-atspi-2.0). About a minute: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=mps_stop default_shots=mps_stop_shots build_folder=1 a11y=1
# Two cycles: the run does not end by itself before the Stop.
settings='Positioning_Cycles_Number=2\n'
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"

stop_state() { /usr/bin/python3 "$tools/shown_texts.py" seek "$pid" state "QMX50" "push button" "Stop"; }
states="$work/stop_states.txt"
# Stop's state once a second for $1 seconds, each line "second state".
watch_stop() {
    local i state
    for ((i = 0; i < $1; i++)); do
        state="$(stop_state 2>/dev/null || echo absent)"
        echo "$((SECONDS - started)) $state" >>"$states"
        [[ "$state" == enabled ]] || shot "stop_${state}_$((SECONDS - started))s"
        sleep 1
    done
}

start_emulator --motion 5 1 "$work/go" --dwell "${DWELL:-5000}"
start_program
sleep 8
xdotool windowactivate --sync "$main" 2>/dev/null || true
mode_button "MPS"
shot 00_mps_page
press "push button" "Measure" 4
shot 01_readout
press "push button" "Next" 6
three_axes
shot 02_positioning_3d
press "push button" "Start" 3
started=$SECONDS
shot 03_waiting_first_point
echo "$name: Stop while waiting for the first point: $(stop_state)"
touch "$work/go"
# The machine leaves its start and comes back to the zero point, then the
# first targets: the zero point's averaging falls within these seconds.
watch_stop 8
shot 04_zero_point_averaging
watch_stop 14
shot 05_mid_cycle
cp "$states" "${shots:-$work}/stop_states.txt"
grep -v " enabled$" "$states" && fail "Stop was not offered throughout the run (see stop_states.txt)"
echo "$name: Stop enabled at each of $(wc -l <"$states") looks"
press "push button" "Stop" 3
wait_button "Browse" 10 || fail "no cycle buttons after Stop"
shot 06_stopped
press "push button" "Back" 3
shot 07_mps_page_after
echo "$name: done"
