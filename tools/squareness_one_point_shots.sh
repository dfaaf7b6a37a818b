#!/usr/bin/env bash
set -euo pipefail
# The squareness dialog (Squareness page › Edit › Squareness...) on the
# built-in simulator, on a virtual display: axis 1 read from a five-point
# straightness file, axis 2 from a file of one point. One point is no line:
# axis 2's slope and the angle between the axes show "---".
#
#   tools/squareness_one_point_shots.sh [build-folder] [screenshot-folder]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core, dbus-x11,
# python3-gi, gir1.2-atspi-2.0). AXIS2_DX: the second "Browse..." button's
# distance right of the first (376 on the 1280-pixel display).
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
name=squareness_one_point default_shots=squareness_one_point_shots build_folder=1 a11y=1 chart_pictures=1
source "$tools/program_session.sh" "$@"
py="$tools/../tests/modes/run/straightness_dt4.py"
/usr/bin/python3 "$py" write "$work/x.dt4" 3 0,0,0 50,3.5,1 100,4,-2 150,-1,3 200,6,0
/usr/bin/python3 "$py" write "$work/y1.dt4" 3 50,3,1
start_program --page=10
for i in $(seq 40); do xdotool getwindowname "$main" | grep -q -i "flatness\|map" && break; sleep 0.5; done
sleep 2
xdotool windowactivate --sync "$main" 2>/dev/null || true
sleep 1
shot sq_00_page
press "push button" "Menu" 2
shot sq_00b_menu
for i in 1 2 3 4; do find_at "push button" "Squareness" >/dev/null 2>&1 && break; press "push button" ">" 1; done
press "push button" "Squareness" 3
shot sq_01_squareness_page
keys "$main" alt+e
sleep 1
shot sq_02_edit_menu
press "menu item" "Squareness..." 2
dlg="$(wait_window "^Squareness of axes$" 10)" || fail "no squareness dialog"
shot sq_03_dialog
for f in x.dt4 y1.dt4; do
  at="$(/usr/bin/python3 "$tools/shown_texts.py" find "$pid" "push button" "Browse..." 2>/dev/null || /usr/bin/python3 "$tools/shown_texts.py" find "$pid" "push button" "Przeglądaj...")" || fail "no browse button"
  echo "browse at $at"
  if [[ $f == y1.dt4 ]]; then read -r bx by <<<"$at"; at="$((bx + ${AXIS2_DX:-376})) $((by + ${AXIS2_DY:-0}))"; fi
  xdotool mousemove $at click 1
  sleep 2
  shot "sq_04_open_$f"
  xdotool type --delay 30 "$work/$f"
  xdotool key Return
  sleep 2
  shot "sq_05_after_$f"
done
echo "$name: done"
