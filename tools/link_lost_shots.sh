#!/usr/bin/env bash
# A run cut by the head's link, as an operator meets it, on a virtual display
# against the head emulator, in English: the run measuring, the emulator's
# link dropped ("drop" on its control), the message on the lost link, the
# page with its run finished and kept, the run saved and opened again.
# PART is one of:
#   positioning   a positioning run on the emulated machine
#   readout       the readout page's recorder recording
#   straightness  a straightness run, stations taken by hand (Space)
#   dead          the positioning run cut, then Next, Repeat and Start
#                 (Enter) on the dead link: each says why and starts
#                 nothing; the run saved holds its one cycle
#   mps           an MPS axis's positioning run, its Stop offered, cut
#                 after its first points, then Next and Repeat, and back
#                 on the MPS page its Measure: each refused
#   line          a flatness map's line 1 cut (stations by hand), then the
#                 line page's New and Start (Enter): each refused
#
#   tools/link_lost_shots.sh [build-folder] [screenshot-folder] PART
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core,
# dbus-x11, python3-gi, gir1.2-atspi-2.0). About a minute a part: not a
# ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=link_lost
default_shots=link_lost_shots build_folder=1 a11y=1
# The emulated machine visits its targets once: a run of one cycle.
settings='Positioning_Cycles_Number=1\n'
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"
part="${4:-positioning}"
shot_prefix="${part}_"

lost_text="The link to the laser head was lost"
# Until the message on the lost link shows; false after 40 s.
wait_told() {
    local i
    for ((i = 0; i < 80; i++)); do
        texts 2>/dev/null | grep -q "$lost_text" && return 0
        sleep 0.5
    done
    return 1
}
# The link dropped by the head; the message shot and answered.
drop_and_answer() {
    echo drop >&7
    local dropped=$SECONDS
    wait_told || fail "no message on the lost link"
    echo "$name: told $((SECONDS - dropped)) s after the drop"
    sleep 0.5
    shot 02_told
    press "push button" "OK" 2
}
refused="no measurement can be started or continued"
# Control $1's refusal shot ($2) and answered; the page stays as it was,
# its button $3 (Repeat by default) still shown.
refusal() {
    local i
    for ((i = 0; i < 20; i++)); do
        texts 2>/dev/null | grep -q "$refused" && break
        sleep 0.5
    done
    ((i < 20)) || fail "$1: no word on the dead link"
    shot "$2"
    press "push button" "OK" 2
    find_at "push button" "${3:-Repeat}" >/dev/null 2>&1 || fail "$1: the finished run's page is gone"
    echo "$name: $1 refused on the dead link"
}
# File › Save into the results folder; prints the file written.
save_run() {
    menu "File" "Save" 2
    # "The machine data are missing...": No, the file goes without them.
    machine_data_question
    machine_data_if_asked
    wait_button "Save" 10 || fail "no save dialog"
    press "push button" "Save" 3
    machine_data_question
    find "$program" -name "$1" -newer "$program/qmx.ini" 2>/dev/null | head -n1
}
# The run's file $1 (empty: none was written) told with its measurement
# date, then opened again.
saved_and_reopened() {
    [[ -n "$1" ]] || fail "File › Save wrote no file"
    echo "$name: saved $(basename "$1") ($(stat -c %s "$1") bytes); title: $(title)"
    # The header's measurement date and time, as the file holds it.
    echo "$name: measured on: $(grep -a -o -m1 '[0-9]\{1,4\}[./-][0-9]\{1,2\}[./-][0-9]\{1,4\}[ T][0-9:]*' "$1" | head -n1)"
    shot 04_saved
    reopen "$1"
    shot 05_reopened
    echo "$name: reopened; title: $(title)"
}
reopen() {
    menu "File" "Open..." 2
    wait_button "Open" 10 || fail "no open dialog"
    xdotool type --delay 30 "$1"
    xdotool key Return
    sleep 3
}

case "$part" in
positioning)
    start_emulator --motion 5 1 "$work/go"
    start_program --page=3
    sleep 8
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    press "push button" "Start" 3
    touch "$work/go"
    sleep 9
    find_at "push button" "Repeat" >/dev/null 2>&1 && fail "the run ended before the drop"
    shot 01_measuring
    drop_and_answer
    shot 03_finished
    find_at "push button" "Repeat" >/dev/null 2>&1 || fail "the page does not show its finished run"
    saved="$(save_run '*.dt2')"
    saved_and_reopened "$saved"
    ;;
dead)
    start_emulator --motion 5 1 "$work/go"
    start_program --page=3
    sleep 8
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    press "push button" "Start" 3
    touch "$work/go"
    sleep 9
    shot 01_measuring
    drop_and_answer
    shot 03_finished
    press "push button" "Next" 2
    refusal Next 04_next
    press "push button" "Repeat" 2
    refusal Repeat 05_repeat
    raise_keys "$main" Return
    sleep 2
    refusal Start 06_start
    shot 07_after
    saved="$(save_run '*.dt2')"
    saved_and_reopened "$saved"
    ;;
mps)
    # A three-axis point needs its acceptance and the side axes' 3 s
    # averaging while the machine rests: 5 s at each target.
    start_emulator --motion 5 1 "$work/go" --dwell 5000
    start_program
    sleep 8
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    mode_button "MPS"
    shot 00_mps_page
    # Axis 1 measured: the readout, then the positioning page.
    press "push button" "Measure" 4
    press "push button" "Next" 6
    press "push button" "Start" 3
    touch "$work/go"
    sleep 16
    stop="$(/usr/bin/python3 "$tools/shown_texts.py" seek "$pid" state "QMX50" "push button" "Stop" || echo absent)"
    echo "$name: Stop before the drop: $stop"
    shot 01_measuring
    [[ "$stop" == enabled ]] || fail "the measuring run's Stop is greyed"
    drop_and_answer
    shot 03_finished
    press "push button" "Next" 2
    refusal Next 04_next
    press "push button" "Repeat" 2
    refusal Repeat 05_repeat
    press "push button" "Back" 3
    shot 06_mps_page_after
    press "push button" "Measure" 2
    refusal Measure 07_measure Measure
    ;;
line)
    start_emulator
    start_program --page=1
    sleep 8
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    mode_button "Flatness"
    line_selector 1
    press "push button" "Measure" 3
    # The line's page: New measures the line.
    press "push button" "New" 3
    menu "Measurement" "Manual capture" 1
    press "push button" "Start" 4
    for i in 1 2 3; do
        raise_keys "$main" space
        sleep 1
    done
    shot 01_measuring
    drop_and_answer
    shot 03_finished
    press "push button" "New" 2
    refusal New 04_new New
    raise_keys "$main" Return
    sleep 2
    refusal Start 05_start New
    shot 06_after
    ;;
readout)
    start_emulator
    start_program --page=2
    sleep 8
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    press "push button" "Recording" 2
    recorder="$(wait_window "^Interval recording" 10)" || fail "no recorder"
    press "push button" "Start" 6
    shot 01_recording
    drop_and_answer
    shot 03_stopped
    press "push button" "Save" 2
    file_dialog_enter "" "$work/recorded.txt"
    [[ -s "$work/recorded.txt" ]] || fail "the recorder wrote no file"
    echo "$name: recorded rows saved: $(wc -l <"$work/recorded.txt")"
    sed -n '1p;$p' "$work/recorded.txt" | sed "s/^/$name: row: /"
    shot 04_saved
    ;;
straightness)
    start_emulator
    start_program --page=1
    sleep 8
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    press "push button" "Straightness" 4
    menu "Measurement" "Manual capture" 1
    press "push button" "Start" 4
    for i in 1 2 3; do
        raise_keys "$main" space
        sleep 1
    done
    shot 01_measuring
    drop_and_answer
    shot 03_finished
    saved="$(save_run '*.dt4')"
    [[ -n "$saved" ]] || saved="$(find "$program" -name '*.dt*' -newer "$program/qmx.ini" | head -n1)"
    saved_and_reopened "$saved"
    ;;
*) fail "no part $part" ;;
esac
echo "$name: $part done"
