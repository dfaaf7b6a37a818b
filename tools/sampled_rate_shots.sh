#!/usr/bin/env bash
# The dynamic page's record keeps the rate it was sampled at, on the
# built-in simulator on a virtual display in English:
#   a run of 10 s at 100 Hz, finished; the beam cut (the
#   simulator's "Signal OK"), the Signal lamp clicked: the save question;
#   Cancel keeps the record in its results (the rate list disabled at
#   100 Hz); File › Save as writes it; the second click on the lamp asks
#   nothing (the record is saved) and starts the page afresh, where 500 Hz
#   is chosen for the next run; File › Open reads the file back: its rate
#   list shows 100 Hz again and File › Export's time column ends at the
#   record's own duration. The file's variant and sample count are read
#   back with the independent reader (tests/modes/run/sampled_files.py).
#
#   tools/sampled_rate_shots.sh [build-folder] [screenshot-folder]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core,
# dbus-x11, python3-gi, gir1.2-atspi-2.0). About a minute: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=sampled_rate default_shots=sampled_rate_shots build_folder=1 a11y=1
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"

unsaved="$(en InfoPomNieZap Strings)"
[[ -n "$unsaved" ]] || fail "no save question text in the language file"
# A click on lamp $1 of the state bar (0 link, 1 laser, 2 signal, 3
# velocity, 4 rotary table): five panels, each a fifth wide.
lamp() {
    eval "$(xdotool getwindowgeometry --shell "$main")"
    xdotool mousemove $((X + WIDTH * (2 * $1 + 1) / 10)) $((Y + HEIGHT - 10)) click 1
    sleep 1.5
}
# The simulator's "Signal OK" box clicked: the beam cut or back.
simulator_signal() {
    local at
    at="$(seek find "Simulator" "check box" "Signal OK")" || fail "no Signal OK box on the simulator"
    xdotool mousemove $at click 1
    sleep 3
}
# The rate list showing $1 opened and moved by the keys $2... to another item.
choose_rate() {
    local at
    at="$(find_at "combo box" "$1")" || fail "no rate list showing $1"
    xdotool mousemove $at click 1
    sleep 0.7
    xdotool key --delay 150 "${@:2}" Return
    sleep 1
}
# The variant, machine, size and sample count of a ".dt10" file, read
# independently.
file_facts() {
    printf '{"op": "read", "file": "%s"}' "$1" | /usr/bin/python3 "$tools/../tests/modes/run/sampled_files.py" |
        awk 'NR == 1 {v = $0} NR == 2 {m = $0} NR == 3 {b = $0} END {printf "variant %s, machine \"%s\", %s bytes, %d samples\n", v, m, b, NR - 3}'
}

start_program --page=15
sleep 8
xdotool windowactivate --sync "$main" 2>/dev/null || true
choose_rate "1 kHz" Up Up Up
find_at "combo box" "100 Hz" >/dev/null || fail "the list shows no 100 Hz"
snap 01_page_100Hz
press "push button" "Start" 2
# 10 s at 100 Hz: the budget ends the run, or Stop.
wait_button "New" 60 || press "push button" "Stop" 3
wait_button "New" 10 || fail "the run did not end"
snap 02_results
simulator_signal
snap 03_beam_cut
asked=""
for _ in 1 2 3; do
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    lamp 2
    wait_text "$unsaved" 5 && { asked=1; break; }
done
[[ -n "$asked" ]] || fail "the Signal lamp asked nothing over the unsaved record"
shot 04_save_question
press "push button" "Cancel" 2
snap 05_kept
menu "File" "Save as"
machine_data_question
machine_data_if_asked
file_dialog_enter "" "$work/record.dt10"
machine_data_if_asked
[[ -s "$work/record.dt10" ]] || fail "no file saved"
echo "$name: saved: $(file_facts "$work/record.dt10")"
[[ -z "$shots" ]] || cp "$work/record.dt10" "$shots/"
lamp 2
sleep 2
texts | grep -qF "$unsaved" && fail "the lamp asked over a saved record"
snap 06_afresh
choose_rate "100 Hz" Down Down
find_at "combo box" "500 Hz" >/dev/null || fail "the list shows no 500 Hz"
snap 07_next_rate_500Hz
menu "File" "Open..."
file_dialog_enter "" "$work/record.dt10"
sleep 2
snap 08_opened
menu "File" "Export..." 2
machine_data_question
machine_data_if_asked
file_dialog_enter "" "$work/record.txt"
[[ -s "$work/record.txt" ]] || fail "File › Export wrote nothing"
[[ -z "$shots" ]] || cp "$work/record.txt" "$shots/"
echo "$name: export: $(grep -ac '^[0-9]*\.' "$work/record.txt") rows, last: $(grep -a '^[0-9]*\.' "$work/record.txt" | tail -1 | tr '\t' '|')"
/usr/bin/python3 "$tools/x11_close.py" "$main" || true
sleep 2
kill "$pid" 2>/dev/null || true
echo "$name: done"
