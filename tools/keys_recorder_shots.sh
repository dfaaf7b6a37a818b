#!/usr/bin/env bash
# Keys typed into a field and the interval recorder, on a virtual display
# with the built-in head simulator, in English. The positioning page: the
# axis moved off zero, 500 typed into the start-point field beside "1D" and
# Enter (the start point is taken, no run starts), then Backspace in the
# field (a digit goes, the counter stays). The readout page's recorder
# records, Menu leaves the page (the recorder pauses and says so, no row is
# added), then File › Exit on the positioning page asks the recorder's
# question: Cancel keeps the program, Yes saves the rows and ends it. The
# texts shown beside each screenshot as keys_*.txt; the saved rows copied
# beside them.
#
#   tools/keys_recorder_shots.sh [path/to/qmx] [screenshot-folder]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core,
# dbus-x11, python3-gi, gir1.2-atspi-2.0). About two minutes: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=keys_recorder default_shots=keys_recorder_shots a11y=1 shot_prefix=keys_
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"


start_program
sim="$(wait_window "^Simulator$" 30)" || fail "no simulator window"
xdotool windowmove "$sim" 680 604
sleep 1

wait_button "$(en MenuPozycjonowanieBitBtn.caption)" 90 || fail "no main menu"

# ---- the positioning page: the start-point field takes its keys ----
press "push button" "$(en MenuPozycjonowanieBitBtn.caption)" 4
# The simulated axis a little off zero (its track bar takes the arrow keys).
xdotool mousemove $((680 + 300)) $((604 + 361)) click 1
sleep 0.3
for ((k = 0; k < 6; k++)); do xdotool key Right; done
sleep 2
snap 01_positioning_axis_moved
# The start-point field beside "1D" (edits carry no name on the bus: by place).
at="$(find_at "combo box" "1D")" || fail "no 1D/3D list"
read -r lx ly <<<"$at"
xdotool mousemove $((lx + 110)) "$ly" click --repeat 3 1
sleep 0.3
xdotool key ctrl+a
xdotool type 500
xdotool key Return
sleep 1.5
snap 02_start_point_500_enter
find_at "push button" "$(en InfoStartBut Strings)" >/dev/null || fail "Start is gone: a run started"
xdotool key End BackSpace
sleep 1.5
snap 03_backspace_in_the_field
xdotool key Return
sleep 1
press "push button" "$(en ButtonMenu Strings)" 2

# ---- the recorder records on the readout page, pauses off it ----
press "push button" "$(en MenuLinioweBitBtn.caption)" 5
xdotool mousemove $((680 + 300)) $((604 + 361)) click 1
for ((k = 0; k < 4; k++)); do xdotool key Right; sleep 0.3; done
press "push button" "$(en LinioweRejestracjaButton.caption)" 2
rec="$(wait_window "^$(en RejestracjaForm.caption RejestracjaForm)$" 10)" || fail "no recorder window"
xdotool windowmove "$rec" 560 40
sleep 0.5
press "push button" "$(en StartButton.caption RejestracjaForm)" 1
# The axis moves while the recorder records.
xdotool mousemove $((680 + 300)) $((604 + 361)) click 1
for ((k = 0; k < 8; k++)); do xdotool key Right; sleep 0.5; done
sleep 1
snap 04_recording_on_the_readout_page
press "push button" "$(en ButtonMenu Strings)" 2
# Off the page the axis goes on moving; the recorder adds nothing.
xdotool mousemove $((680 + 300)) $((604 + 361)) click 1
for ((k = 0; k < 8; k++)); do xdotool key Right; sleep 0.5; done
sleep 2
snap 05_recorder_paused_off_the_page

# ---- File › Exit asks the recorder ----
press "push button" "$(en MenuPozycjonowanieBitBtn.caption)" 4
press "menu item" "$(en PlikMenuItem.caption)" 1
press "menu item" "$(en KoniecMenuItem.caption)" 2
snap 06_exit_asks_the_recorder
press "push button" "Cancel" 2
kill -0 "$pid" 2>/dev/null || fail "the program ended on Cancel"
snap 07_after_cancel_still_running
press "menu item" "$(en PlikMenuItem.caption)" 1
press "menu item" "$(en KoniecMenuItem.caption)" 2
press "push button" "Yes" 2
snap 08_save_dialog
xdotool key ctrl+a
xdotool type "$work/rows.txt"
xdotool key Return
for ((i = 0; i < 100; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
done
kill -0 "$pid" 2>/dev/null && { snap 09_still_running; fail "the program did not end after Yes"; }
[[ -s "$work/rows.txt" ]] || fail "no rows written"
[[ -z "$shots" ]] || cp "$work/rows.txt" "$shots/keys_rows.txt"
echo "keys_recorder: rows written:"
cat "$work/rows.txt"
echo "keys_recorder: done"
