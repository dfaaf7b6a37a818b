#!/usr/bin/env bash
# The link's state as an operator sees it, on a virtual display, in English:
# against the head emulator on a pseudo-terminal, the readout, positioning
# and service pages before and after the emulator drops the link (nothing
# streams on the service page), then Configuration › Interface
# after the loss and a head write on the dead link; on the built-in
# simulator, the readout during a signal loss (the simulator window's
# "signal" box cleared).
#
#   tools/link_state_shots.sh [build-folder] [screenshot-folder]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core,
# dbus-x11, python3-gi, gir1.2-atspi-2.0). About two minutes: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=link_state
default_shots=link_state_shots
build_folder=1 a11y=1
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"


# One program on the emulator, started on a page; the emulator's drop after
# a look at the working link.
session() {
    local page="$1" label="$2"
    exec 7>&- 2>/dev/null || true
    rm -f "$work/emu.ctl"
    start_emulator
    start_program --page="$page"
    sleep 10
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    shot "link_state_${label}_1_up"
    echo drop >&7
    sleep 7
    shot "link_state_${label}_2_lost"
    echo "$name: $label: texts after the loss: $(texts | tr '\n' '|' | head -c 600)"
}

session 2 readout
# The page's Configuration button on the dead link: the Interface tab's state and
# its reconnect.
press "push button" "Configuration" 3
dialog="$(wait_window "^Configuration" 10)" || fail "no configuration dialog"
press "page tab" "Interface" 2 || true
shot link_state_readout_3_interface
press "push button" "Cancel" 2
kill "$pid" "$emu" 2>/dev/null || true
sleep 2

session 3 positioning
kill "$pid" "$emu" 2>/dev/null || true
sleep 2

session 1 main_menu
# The main menu's Configuration button on the dead link.
press "push button" "Configuration" 3
wait_window "^Configuration" 10 >/dev/null || fail "no configuration dialog"
shot link_state_main_menu_3_interface
press "push button" "Cancel" 2
kill "$pid" "$emu" 2>/dev/null || true
sleep 2

# ---- the built-in simulator: a signal loss on the readout page
pty=""
start_program --page=2
sleep 8
xdotool windowactivate --sync "$main" 2>/dev/null || true
shot link_state_simulator_1_up
sim="$(wait_window "^Simulator$" 5)" || fail "no simulator window"
# The simulator's "Signal OK" box, under the main window's foot.
if at="$(seek find "Simulator" "check box" "Signal OK" 2>/dev/null)"; then
    xdotool mousemove $at click 1
else
    xdotool mousemove 426 788 click 1
fi
sleep 3
shot link_state_simulator_2_signal_lost
echo "$name: done"
