#!/usr/bin/env bash
# What the positioning pages show of backward values a run never measured,
# on the built-in simulator, in English, with the deviation table shown and
# the run measured both ways in force. Two files are written by the
# independent writer of tests/modes/run/positioning_file_oracle.py, one cycle
# over the targets 0, 50 and 100 mm, forward 0.3, -0.1, 0.2 µm:
#   cut.dt2      the run cut in its first forward pass (no backward value):
#                evaluated forward only; the browse view lists Xr as "--"
#                and shows no backlash, nor does the measurement table
#   stopped.dt2  stopped on the way back (backward -0.4 and 0.1 µm at the
#                last two targets): the browse view lists those two points
#                and their backlash, by hand max(|-0.1 + 0.4|, |0.2 - 0.1|)
#                = 0.3 µm
# File › Open of each, the browse view and Edit › Measurement table shot.
#
#   tools/backlash_shots.sh [program] [screenshot-folder]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core, dbus-x11,
# python3-gi, gir1.2-atspi-2.0). About a minute: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
name=backlash default_shots=backlash_shots a11y=1
settings='Positioning_One_Way_Measurement=0\nShow_Error_Table=1\n'
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"

oracle="$tools/../tests/modes/run/positioning_file_oracle.py"
/usr/bin/python3 "$oracle" write "$work/cut.dt2" 0 <<'EOF'
0 0 0 0.0003 1e12
0 0 50 -0.0001 1e12
0 0 100 0.0002 1e12
EOF
/usr/bin/python3 "$oracle" write "$work/stopped.dt2" 0 <<'EOF'
0 0 0 0.0003 1e12
0 0 50 -0.0001 -0.0004
0 0 100 0.0002 0.0001
EOF

start_program
for ((i = 0; i < 300; i++)); do
    find_at "menu item" "File" >/dev/null 2>&1 && break
    sleep 0.2
done
sleep 1
xdotool windowactivate --sync "$main" 2>/dev/null || true
mode_button "Positioning"

# The file opened, its browse view and its measurement table.
open_and_shoot() {
    menu "File" "Open" 1
    file_dialog_enter "^Positioning files" "$work/$1.dt2"
    wait_button "Report" 30 || fail "$1: no browse view after the open"
    sleep 1
    snap "backlash_$2_$1_browse"
    menu "Edit" "Measurement table" 2
    snap "backlash_$3_$1_table"
    press "push button" "Back" 2
}
open_and_shoot cut 01 02
open_and_shoot stopped 03 04
echo "$name: done"
/usr/bin/python3 "$tools/x11_close.py" "$main" || true
sleep 2
