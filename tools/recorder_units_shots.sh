#!/usr/bin/env bash
# The interval recorder under each reading kind on a virtual display with
# the built-in head simulator, in English: a Wollaston recording (mm set for
# distances) saved and read back, its heading in the Wollaston unit the
# display shows; then velocity shown, distance chosen again and recorded:
# the reading stays live (black) and the rows come on, also across the
# program stopped for 1.5 s; saved and read back. The files are copied
# beside the screenshots (recorder_units_*.txt).
#
#   tools/recorder_units_shots.sh [path/to/qmx] [screenshot-folder]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core,
# dbus-x11, python3-gi, gir1.2-atspi-2.0). About a minute and a half: not a
# ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=recorder_units default_shots=recorder_units_shots a11y=1 shot_prefix=recorder_units_
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"

# The simulated axis moved by n steps (its track bar takes the arrow keys).
move_axis() {
    local k
    xdotool mousemove $((680 + 300)) $((604 + 361)) click 1
    sleep 0.3
    for ((k = 0; k < $1; k++)); do xdotool key Right; sleep 0.3; done
}
rec_press() { press "push button" "$(en "$1" RejestracjaForm)" "${2:-1}"; }
# The type list, opened by the entry it shows, moved by keys.
choose_kind() {
    press "combo box" "$(en "$1" Strings)" 1
    shift
    xdotool key "$@" Return
    sleep 3
}
# The recorder's rows saved into $work/$1 and shown with the heading.
save_rows() {
    xdotool windowactivate --sync "$rec" 2>/dev/null || true
    rec_press ZapisButton.caption 2
    xdotool key ctrl+a
    xdotool type "$work/$1"
    xdotool key Return
    sleep 2
    [[ -s "$work/$1" ]] || fail "no rows written into $1"
    [[ -z "$shots" ]] || iconv -f cp1250 -t utf-8 "$work/$1" >"$shots/${shot_prefix}$1"
    iconv -f cp1250 -t utf-8 "$work/$1" | tr -d '\r' | sed "s/^/$name: $1: /"
}

start_program
sim="$(wait_window "^Simulator$" 30)" || fail "no simulator window"
xdotool windowmove "$sim" 680 604
sleep 1
wait_button "$(en MenuLinioweBitBtn.caption)" 90 || fail "no main menu"

press "push button" "$(en MenuLinioweBitBtn.caption)" 5
move_axis 4
sleep 1

# ---- Wollaston: the display's unit heads the file ----
choose_kind InfoDyst Down Down Down Down
move_axis 2
snap 01_wollaston_display
press "push button" "$(en LinioweRejestracjaButton.caption)" 2
rec="$(wait_window "^$(en RejestracjaForm.caption RejestracjaForm)$" 10)" || fail "no recorder window"
xdotool windowmove "$rec" 10 645
sleep 0.5
rec_press StartButton.caption 1
sleep 5
rec_press StopButton.caption 1
snap 02_wollaston_recorded
save_rows wollaston.txt
rec_press WyczyscButton.caption 1

# ---- velocity shown, then distance: live, recording on ----
choose_kind InfoWoll Up Up
snap 03_velocity_shown
choose_kind InfoPred Up Up
move_axis 3
sleep 1
snap 04_distance_after_velocity
rec_press StartButton.caption 1
sleep 4
# The program held up for 1.5 s, as another program taking the core does.
kill -STOP "$pid"
sleep 1.5
kill -CONT "$pid"
sleep 4
snap 05_distance_recording_after_a_gap
rec_press StopButton.caption 1
save_rows velocity_then_distance.txt
echo "$name: done"
