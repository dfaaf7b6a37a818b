#!/usr/bin/env bash
# The beam cut and back on a measuring page, as an operator meets it, on a
# virtual display on the built-in simulator, in English:
#   a run started and measuring; the simulator's "Signal OK" cleared: the
#   operator is told at once ("The laser beam was interrupted…") and the
#   page shows the finished run (Start, not Stop; its results or cycle
#   menu); the beam back takes nothing more and says nothing more;
#   with the beam cut again, Start (positioning: Next cycle; velocity: New,
#   the save question answered No, then Start) says why it cannot start
#   and opens no run; the beam back, Start measures.
# PART is one of positioning, velocity (default: both).
#
#   tools/beam_cut_shots.sh [program] [screenshot-folder] [PART]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core,
# dbus-x11, python3-gi, gir1.2-atspi-2.0). About a minute a part: not a
# ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=beam_cut default_shots=beam_cut_shots a11y=1
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"
parts="${4:-positioning velocity}"

told="$(en ErrPomiarPrzerwanySygnal Strings)"
unsaved="$(en InfoPomNieZap Strings)"
refused="$(en ErrStartBrakSygnalu Strings)"
# The simulator's "Signal OK" box clicked: the beam cut or back.
toggle_beam() {
    local at
    at="$(seek find "Simulator" "check box" "Signal OK")" || fail "no Signal OK box on the simulator"
    xdotool mousemove $at click 1
}

for part in $parts; do
    case "$part" in
    positioning) page=3 again="Next" ;;
    velocity) page=6 again="Start" ;;
    *) fail "no part $part" ;;
    esac
    shot_prefix="${part}_"
    start_program --page="$page"
    sleep 6
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    press "push button" "Start" 3
    find_at "push button" "Stop" >/dev/null 2>&1 || fail "the run did not start"
    sleep 3
    snap 01_running

    # The beam cut mid-run: told at once, the run finished.
    toggle_beam
    wait_text "$told" 10 || fail "the operator was not told of the cut beam"
    snap 02_told
    press "push button" "OK" 2
    find_at "push button" "Stop" >/dev/null 2>&1 && fail "the page still reads Stop after the cut"
    snap 03_finished

    # The beam back: nothing more taken, nothing more said.
    toggle_beam
    sleep 6
    wait_text "$told" 1 && fail "a second message with the beam back"
    find_at "push button" "Stop" >/dev/null 2>&1 && fail "a run came back with the beam"
    snap 04_beam_back

    # Start with the beam cut: refused with the reason.
    toggle_beam
    sleep 3
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    if [[ "$part" == velocity ]]; then
        # The finished run's New asks for the values kept first.
        press "push button" "New" 2
        wait_text "$unsaved" 10 || fail "New asked nothing of the values kept"
        snap 04a_new_save_question
        press "push button" "No" 4
    fi
    press "push button" "$again" 3
    wait_text "$refused" 10 || fail "$again with the beam cut was not refused"
    snap 05_start_refused
    press "push button" "OK" 2
    find_at "push button" "Stop" >/dev/null 2>&1 && fail "a run opened with the beam cut"
    snap 06_no_run

    # The beam back: Start measures.
    toggle_beam
    sleep 4
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    press "push button" "$again" 3
    find_at "push button" "Stop" >/dev/null 2>&1 || fail "$again with the beam back did not start"
    sleep 4
    snap 07_measuring_again
    kill "$pid" 2>/dev/null || true
    sleep 2
done
echo "$name: done"
