#!/usr/bin/env bash
# The chart editor's Print tab during a positioning run, on a virtual
# display against the head emulator, in English. A double click on the live
# chart opens the editor; on "Print": the preview as it opens (landscape,
# proportional margins), the left margin line dragged 15 pixels to the left
# with the mouse ("Proportional" must then be unchecked), "Portrait" and then
# "Landscape" chosen. The paper and the margin lines are found in the shots
# themselves: the paper is the white box right of the controls, and only the
# two vertical margin lines cross its top strip.
#
#   tools/chart_print_live_shots.sh [build-folder] [screenshot-folder]
#
# Needs xvfb-run, xdotool, python3-pil and the accessibility bus (at-spi2-core,
# dbus-x11, python3-gi, gir1.2-atspi-2.0). About a minute: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=chart_print_live
default_shots=chart_print_live_shots
# shellcheck source=live_run_session.sh
source "$tools/live_run_session.sh" "$@"


# The paper and its two vertical margin lines in a shot, in the box x0,y0 -
# x1,y1 (the preview beside the controls):
# prints "paper_left paper_top paper_right paper_bottom line_left line_right".
cat >"$work/paper.py" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
x0, y0, x1, y1 = (int(v) for v in sys.argv[2:6])
px = im.load()
# The paper's top strip is the first run of three or more rows that are at
# least half white (a button's or a frame's white edge is a single row); its
# sides are that strip's outermost white, its bottom where its solid black
# left frame ends.
white = lambda x, y: px[x, y] == (255, 255, 255)
counts = [sum(white(x, y) for x in range(x0, x1)) for y in range(y0, y1)]
t = next((y0 + i for i in range(len(counts) - 2)
          if min(counts[i:i + 3]) >= max(counts) // 2 > 0), None)
if t is None:
    sys.exit(1)
strip = [x for x in range(x0, x1) if white(x, t + 1)]
l, r = strip[0], strip[-1]
b = t
while b + 1 < y1 and px[l - 1, b + 1] == (0, 0, 0):
    b += 1
# The lines are dotted: a few rows of the strip, inside the paper's frame.
dark = sorted({x for row in range(t + 2, t + 7) for x in range(l + 2, r - 1) if sum(px[x, row]) < 300})
if len(dark) < 2:
    sys.exit(1)
print(l, t, r, b, dark[0], dark[-1])
PY

start_run
sleep "${FIRST_WAIT:-8}"
open_chart_editor

press_in "page tab" "Print" 2
shot print_01_preview
echo "$name: Proportional $(seek checked "Editing " "check box" "Proport&ional")"

# The controls end at the "Reset Margins" button's right side.
read -r bx by <<<"$(seek find "Editing " "push button" "Reset &Margins")"
box="$((bx + 90)) $((by - 190)) $((bx + 330)) $((by + 60))"
echo "$name: preview searched in $box"
# shellcheck disable=SC2086
read -r pl pt pr pb ll lr <<<"$(/usr/bin/python3 "$work/paper.py" "$shots/print_01_preview.png" $box)" ||
    fail "no paper with margin lines in the preview"
echo "$name: paper $pl,$pt-$pr,$pb; margin lines at x $ll and $lr"

# Drag the left margin line 15 pixels to the left, in small steps.
y=$(((pt + pb) / 2))
xdotool mousemove "$((ll + 1))" "$y" mousedown 1
for ((dx = 3; dx <= 15; dx += 3)); do
    xdotool mousemove "$((ll + 1 - dx))" "$y"
    sleep 0.05
done
shot print_02_dragging
xdotool mouseup 1
sleep 1
shot print_03_dragged
state="$(seek checked "Editing " "check box" "Proport&ional")"
echo "$name: after the drag Proportional is $state"
[[ "$state" == "unchecked" ]] || fail "the drag left Proportional checked"
# shellcheck disable=SC2086
read -r _ _ _ _ ll2 _ <<<"$(/usr/bin/python3 "$work/paper.py" "$shots/print_03_dragged.png" $box)" ||
    fail "no margin lines after the drag"
echo "$name: the left margin line moved from x $ll to x $ll2"

# Without an installed printer the orientation cannot be chosen (the
# preview then stands in screen proportions).
if seek find "Editing " "radio button" "P&ortrait" >/dev/null; then
    press_in "radio button" "P&ortrait" 1.5
    shot print_04_portrait
    press_in "radio button" "&Landscape" 1.5
    shot print_05_landscape
else
    echo "$name: no printer installed: orientation not offered"
fi
echo "$name: done"
