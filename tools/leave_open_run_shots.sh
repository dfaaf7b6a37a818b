#!/usr/bin/env bash
# Leaving a run going, as an operator meets it, on a virtual display on the
# built-in simulator, in English: a run started on the page and measuring
# (a run the beam cuts is finished and told at the cut, with no leave
# question: tools/beam_cut_shots.sh), then the ways out with every answer:
#   Menu, No       the question "A measurement is in progress…"; the run
#                  stays, the page with it
#   Menu, Yes      the run finished as Stop finishes it, then the save
#                  question: Yes writes the file, read back here with its
#                  header's measurement date (bytes 505.., a length byte and
#                  the text)
#   Exit, No       the program goes on with the run
#   Exit, Yes      the run finished, the save question: No ends the program
#                  without a file; on velocity a run still measuring, Yes
#                  writes its file (date read back) and the program ends
# PART is one of fft, velocity, straightness (default: all three).
#
#   tools/leave_open_run_shots.sh [program] [screenshot-folder] [PART]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core,
# dbus-x11, python3-gi, gir1.2-atspi-2.0). About a minute a part: not a
# ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=leave_open_run default_shots=leave_open_run_shots a11y=1
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"
parts="${4:-fft velocity straightness}"

question="$(en InfoAplTrakPom)"
unsaved="$(en InfoPomNieZap)"
# The measurement date a measurement file's header holds.
file_date() {
    /usr/bin/python3 - "$1" <<'EOF'
import sys
data = open(sys.argv[1], "rb").read()
n = data[505]
print(data[506:506 + n].decode("latin-1"))
EOF
}
# The program on page $1, a run started and measured into for $2 s.
run_on_page() {
    start_program --page="$1"
    sleep 6
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    press "push button" "Start" 3
    if [[ "$1" == 7 ]]; then
        # Straightness by hand: stations taken with Space.
        local i
        for ((i = 0; i < 4; i++)); do xdotool key space; sleep 1; done
    fi
    sleep "$2"
}
# The question asked by $1 (a ways out: "menu" or "exit"), shot as $2.
ask_leave() {
    if [[ "$1" == menu ]]; then
        press "push button" "Menu" 1
    else
        menu "File" "Exit" 1
    fi
    wait_text "$question" 10 || fail "no question before leaving the run ($1)"
    shot "$2"
}
# The file the save dialog gets, written as $1 in the work folder.
save_as() {
    wait_text "$unsaved" 10 || fail "no save question"
    shot "$2"
    press "push button" "Yes" 2
    machine_data_if_asked
    # The save dialog: a name of this walk's own, in the work folder.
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
}
# The program's end awaited.
ended() {
    local i
    for ((i = 0; i < 40; i++)); do
        kill -0 "$pid" 2>/dev/null || { echo "$name: the program ended"; return 0; }
        sleep 0.5
    done
    fail "the program did not end"
}

for part in $parts; do
    case "$part" in
    fft) page=11 measure=2 ;;
    velocity) page=6 measure=5 ;;
    straightness) page=7 measure=1 ;;
    *) fail "no part $part" ;;
    esac
    shot_prefix="${part}_"

    # Menu: No keeps the run; Yes finishes it and saves it.
    run_on_page "$page" "$measure"
    shot 01_running
    ask_leave menu 03_menu_question
    press "push button" "No" 2
    find_at "push button" "Stop" >/dev/null 2>&1 || fail "No did not keep the run"
    snap 04_menu_no_stays
    ask_leave menu 05_menu_question_again
    press "push button" "Yes" 3
    # The FFT window cut short says so as its Stop does.
    if find_at "push button" "OK" >/dev/null 2>&1; then
        shot 05a_finish_message
        press "push button" "OK" 2
    fi
    save_as "${part}_menu" 06_save_question
    snap 07_menu_left
    kill "$pid" 2>/dev/null || true
    sleep 2

    # File › Exit: No keeps the run; Yes finishes it, the save question's No
    # ends the program with no file.
    run_on_page "$page" "$measure"
    ask_leave exit 08_exit_question
    press "push button" "No" 2
    find_at "push button" "Stop" >/dev/null 2>&1 || fail "No did not keep the run"
    snap 09_exit_no_stays
    ask_leave exit 10_exit_question_again
    press "push button" "Yes" 3
    if find_at "push button" "OK" >/dev/null 2>&1; then
        press "push button" "OK" 2
    fi
    wait_text "$unsaved" 10 || fail "no save question on Exit"
    snap 11_exit_save_question
    press "push button" "No" 2
    ended
done

# A velocity run still measuring: Exit, Yes, saved with its own date.
if [[ " $parts " == *" velocity "* ]]; then
    shot_prefix=velocity_running_
    run_on_page 6 5
    ask_leave exit 01_exit_question
    press "push button" "Yes" 3
    save_as velocity_exit 02_save_question
    ended
fi
echo "$name: done"
