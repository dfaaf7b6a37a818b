#!/usr/bin/env bash
# A rotary run measures no straightness: the rotary page never offers the
# 1D/3D list. On a virtual display in English against the head emulator on
# a stand-in rotary table (tools/rotary_session.sh): one rotary cycle
# measured, then the list's state (accessibility bus) with the run held on
# its cycle buttons, after its report and Back twice (the cycles, then the page), and a click on the list
# with End and Return (on an enabled list: "3D"): the page stays the rotary
# page of one axis, its run held.
#
#   tools/rotary_axes_list_shots.sh [build-folder] [screenshot-folder]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core,
# dbus-x11, python3-gi, gir1.2-atspi-2.0). About two minutes: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=rotary_axes_list default_shots=rotary_axes_list_shots build_folder=1 a11y=1 chart_pictures=1
shot_prefix=ral_
settings='Rotary_Cycles_Number=1\n'
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"
# shellcheck source=rotary_session.sh
source "$tools/rotary_session.sh"
# On a busy machine the run takes longer than the shared session waits.
eval "$(declare -f wait_button | sed '1s/wait_button/session_wait_button/')"
wait_button() { session_wait_button "$1" $((${2:-10} * 4)); }

list_state() { seek state "" "combo box" "1D" 2>/dev/null || seek state "" "combo box" "3D" 2>/dev/null || echo "not shown"; }

measure_rotary_run
echo "$name: run held on its cycle buttons: the 1D/3D list $(list_state)"
snap 09_run_held
press "push button" "Report" 3
if at="$(find_at "push button" "OK")"; then
    xdotool mousemove $at click 1
    sleep 3
fi
snap 10_report
press "push button" "Back" 3
# The report's Back shows the cycles; their Back the measuring page.
press "push button" "Back" 3
echo "$name: back from the report: the 1D/3D list $(list_state)"
snap 11_back
if at="$(find_at "combo box" "1D")"; then
    xdotool mousemove $at click 1
    sleep 0.7
    xdotool key End Return
    sleep 3
fi
echo "$name: after a click on the list, End, Return: the 1D/3D list $(list_state); title: $(title)"
snap 12_list_clicked
echo quit >&7
/usr/bin/python3 "$tools/x11_close.py" "$main" || true
sleep 2
echo "$name: done"
