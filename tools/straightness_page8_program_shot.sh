#!/usr/bin/env bash
# Page 8 (the straightness 3D chart) in the running program on a virtual
# display: a 3D ".dt4" line written by the Python model of the file family
# (tests/modes/run/straightness_dt4.py) is named on the command line with
# "--page=8"; the program starts on the built-in simulator, reads the file
# and shows the 3D page with its line.
#
#   tools/straightness_page8_program_shot.sh [path/to/qmx] [screenshot-folder]
#
# Needs xvfb-run and xdotool; screenshots with tools/x11_shot.py.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
name=straightness_page8 default_shots=shots
source "$tools/program_session.sh" "$@"

# A 3D line of 11 stations 100 mm apart: a vertical bow of 8 µm and a side
# S of ±3 µm (position, vertical and horizontal deviation in µm as stored).
line="$work/line3d.dt4"
points=""
for i in $(seq 0 10); do
    points+="$(/usr/bin/python3 -c "import math; i=$i; print(f'{100*i},{0.32*i*(10-i):.2f},{3*math.sin(math.pi*i/5):.2f}')") "
done
/usr/bin/python3 "$tools/../tests/modes/run/straightness_dt4.py" write "$line" 3 $points
echo "straightness_page8: $line with $points"

start_program --page=8 "$line"
sleep 4
xdotool windowactivate --sync "$main" 2>/dev/null || true
sleep 1
/usr/bin/python3 "$tools/x11_shot.py" "$shots/38_page8_program.png"
echo "straightness_page8: screenshot $shots/38_page8_program.png"
/usr/bin/python3 "$tools/x11_shot.py" "$shots/38_page8_program_window.png" "$main" || true
/usr/bin/python3 "$tools/x11_close.py" "$main" || true
sleep 2
kill "$pid" 2>/dev/null || true
