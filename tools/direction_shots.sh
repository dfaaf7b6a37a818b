#!/usr/bin/env bash
# A file measured both ways opened while Configuration's "Forward
# measurement only" is ticked (kept in qmx.ini), on the built-in simulator,
# in English: File › Open on the positioning page (the browse view, the
# line saying how the run is evaluated), Report (the evaluation view: the
# reverse figures from the file's backward values), then File ›
# Compensation table (the mean backlash and the reverse column measured).
# The file is written by the independent writer of
# tests/modes/run/positioning_file_oracle.py: five targets 50 mm apart,
# three cycles, deviations in µm
#   forward  1 3 -2 4 0 | 2 4 -1 6 1 | 0 2 -3 5 2
#   backward -5 -6 -8 -1 -6 | -6 -4 -7 0 -4 | -4 -5 -9 -2 -5
# so that by hand: forward means 1 3 -2 5 1, backward means -5 -5 -8 -1 -5,
# the compensation table's reference -2, its forward column 3 5 0 7 3, its
# reverse column -3 -3 -6 1 -3, its mean column 0 1 -3 4 0 and its mean
# backlash 6.4 µm ("6 Machine Units").
#
#   tools/direction_shots.sh [program] [screenshot-folder]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core, dbus-x11,
# python3-gi, gir1.2-atspi-2.0). About a minute: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
name=direction default_shots=direction_shots a11y=1
settings='Positioning_One_Way_Measurement=1\nRotary_One_Way_Measurement=1\n'
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"

file="$work/two_way.dt2"
/usr/bin/python3 "$tools/../tests/modes/run/positioning_file_oracle.py" write "$file" 0 <<'EOF'
0 0 0 0.001 -0.005
0 0 50 0.003 -0.006
0 0 100 -0.002 -0.008
0 0 150 0.004 -0.001
0 0 200 0.000 -0.006
1 0 0 0.002 -0.006
1 0 50 0.004 -0.004
1 0 100 -0.001 -0.007
1 0 150 0.006 0.000
1 0 200 0.001 -0.004
2 0 0 0.000 -0.004
2 0 50 0.002 -0.005
2 0 100 -0.003 -0.009
2 0 150 0.005 -0.002
2 0 200 0.002 -0.005
EOF
grep -q '^Positioning_One_Way_Measurement=1' "$program/qmx.ini" || fail "the setting is not in qmx.ini"

start_program
for ((i = 0; i < 300; i++)); do
    find_at "menu item" "File" >/dev/null 2>&1 && break
    sleep 0.2
done
sleep 1
xdotool windowactivate --sync "$main" 2>/dev/null || true
# The positioning page from its mode button: the configuration in force.
mode_button "Positioning"
snap direction_01_positioning_page

menu "File" "Open" 1
dialog="$(wait_window "^Positioning files" 10)" || fail "no open dialog"
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
xdotool key ctrl+a
xdotool type --delay 20 "$file"
xdotool key Return
wait_button "Report" 30 || fail "no browse view after the open"
sleep 1
snap direction_02_opened
echo "$name: title: $(title)"

press "push button" "Report" 3
wait_button "Preview" 30 || fail "no evaluation view"
sleep 1
snap direction_03_report

menu "File" "Compensation table..." 0
dialog="$(wait_window "^Choose the data format$" 30)" || fail "no compensation table"
sleep 2
snap direction_04_compensation_table
press "push button" "Close" 1
echo "$name: done"
/usr/bin/python3 "$tools/x11_close.py" "$main" || true
sleep 2
