#!/usr/bin/env bash
# The chart editor's Export tab and a filtered back image during a
# positioning run, on a virtual display against the head emulator, in
# English. A double click on the live chart opens the editor; on "Export":
# the picture "as Bitmap" with 256 colours at 300 DPI saved through the file
# dialog, the native chart as XML shown by "View..." and saved, the data
# saved as "Excel"; whether "Copy", "Send..." and "Preview..." are enabled
# is printed. Then Walls > Back > "Image...": a small PNG chosen through the
# file dialog and the "Invert" filter added in the filters editor; the chart
# after the editor closed. The saved files stay in the screenshot folder
# and are read at the end by independent readers: Pillow (chart.bmp),
# xmllint (chart.xml), xlrd with encoding_override="cp1250" (data.xls);
# the back wall's colours are counted in the shots before and after.
#
#   tools/chart_export_live_shots.sh [build-folder] [screenshot-folder]
#
# Needs xvfb-run, xdotool, python3-pil, python3-xlrd, libxml2-utils and the
# accessibility bus (at-spi2-core, dbus-x11, python3-gi, gir1.2-atspi-2.0).
# About two minutes: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=chart_export_live
default_shots=chart_export_live_shots
# shellcheck source=live_run_session.sh
source "$tools/live_run_session.sh" "$@"

# The back image: 64 x 48, red left, blue right, a yellow band across.
rm -f "$shots/chart.bmp" "$shots/chart.xml" "$shots/data.xls" "$shots/back.png"
/usr/bin/python3 - "$shots/back.png" <<'PY'
import sys
from PIL import Image, ImageDraw
im = Image.new("RGB", (64, 48), (255, 0, 0))
d = ImageDraw.Draw(im)
d.rectangle([32, 0, 63, 47], fill=(0, 0, 255))
d.rectangle([0, 18, 63, 29], fill=(255, 255, 0))
im.save(sys.argv[1])
PY

# The failure message lists the texts shown.
fail() {
    echo "$name: FAIL: $*" >&2
    /usr/bin/python3 "$tools/shown_texts.py" texts "$pid" >&2 || true
    tail -20 "$work/qmx.out" >&2 || true
    exit 1
}

button_state() { seek state "Editing " "push button" "$1" || echo "missing"; }

# The platform's file dialog: the path typed into its name box.
file_dialog() {
    local name="$1" path="$2"
    sleep 2
    xdotool key ctrl+a
    xdotool type --delay 30 -- "$path"
    sleep 0.5
    shot "$name"
    xdotool key Return
    sleep 2
}
start_run
sleep "${FIRST_WAIT:-8}"
shot export_01_first_points

open_chart_editor

# Export > Picture: "as Bitmap", 256 colours, 300 DPI.
press "page tab" "Export" 1.5
shot export_02_picture_page
echo "$name: Send... $(button_state 'S&end...'), Preview... $(button_state '&Preview...')"
atmono="$(find_at "check box" "Monochrome")" || fail "no bitmap options"
read -r xm ym <<<"$atmono"
# The colours list lies above and right of "Monochrome", the DPI box right.
xdotool mousemove $((xm + ${COLORS_DX:-58})) $((ym + ${COLORS_DY:--26})) click 1
sleep 0.7
for k in 1 2 3; do xdotool key Down; sleep 0.2; done
xdotool key Return
sleep 0.7
xdotool mousemove $((xm + ${DPI_DX:-104})) $((ym + ${DPI_DY:-0})) click --repeat 3 --delay 80 1
sleep 0.3
xdotool key ctrl+a
xdotool type --delay 80 "300"
xdotool key Tab
sleep 1
shot export_03_bitmap_256_300dpi
press "push button" "Save..." 1
file_dialog export_04_save_dialog "$shots/chart.bmp"
[[ -s "$shots/chart.bmp" ]] || fail "no chart.bmp written"
shot export_05_picture_saved

# Export > Native: XML, shown by "View..." (the radio items read as
# check boxes on the accessibility bus).
press "page tab" "Native" 1
press "check box" "XML" 1
shot export_06_native_xml
press "push button" "View..." 2
# Without a window manager the editor opens partly off the screen.
viewer="$(xdotool getwindowfocus)"
xdotool windowmove "$viewer" 0 0
sleep 1
shot export_07_native_xml_view
xdotool key Escape
sleep 1.5
# The same XML saved (the dialog gives it the ".xml" extension).
press "push button" "Save..." 1
file_dialog export_07b_native_save "$shots/chart"
[[ -s "$shots/chart.xml" ]] || fail "no chart.xml written"

# Export > Data: Excel, saved.
press "page tab" "Data" 1
press "check box" "Excel" 1
shot export_08_data_excel
echo "$name: on Excel: Copy $(button_state '&Copy'), Send... $(button_state 'S&end...'), Preview... $(button_state '&Preview...')"
press "push button" "Save..." 1
file_dialog export_09_save_dialog "$shots/data.xls"
[[ -s "$shots/data.xls" ]] || fail "no data.xls written"

# Chart > Walls > Back: made opaque (the live chart's back wall is
# see-through), "Image...": the PNG through the file dialog, then the
# filters editor adds "Invert".
press "page tab" "Chart" 1
press "page tab" "Walls" 1
press "page tab" "Back" 1
press "check box" "Transparent" 1
shot export_10_walls_back
press_in "push button" "Image..." 1.5
shot export_11_image_editor
press_in "push button" "Browse..." 1 Image
file_dialog export_12_open_dialog "$shots/back.png"
shot export_13_image_chosen
press_in "push button" "Filters..." 2 Image
wait_window "^Filters$" 10 >/dev/null || fail "no filters editor"
press_in "push button" "+" 1 Filters
shot export_14_filter_menu
# The class menu is no object of the tree: "Invert" is its 13th entry.
for k in $(seq 13); do xdotool key Down; sleep 0.1; done
xdotool key Return
sleep 1.5
shot export_15_invert_added
press_in "push button" "OK" 1.5 Filters
shot export_16_image_filtered
press_in "push button" "OK" 1.5 Image
shot export_17_editor_after

xdotool windowfocus --sync "$editor" 2>/dev/null || true
xdotool key Escape
sleep 3
shot export_18_chart_after
echo quit >&7
sleep 1
wait "$emu" 2>/dev/null || true

# The saved files through independent readers, and the back wall's colours
# in the chart before and after the filter (the PNG's red, blue and yellow
# become cyan, yellow and blue).
xmllint --noout "$shots/chart.xml" && echo "$name: xmllint accepts chart.xml"
/usr/bin/python3 - "$shots" <<'PY'
import struct
import sys

import xlrd
from PIL import Image

shots = sys.argv[1]
bmp = Image.open(f"{shots}/chart.bmp")
fields = struct.unpack_from("<IiiHHIIiiI", open(f"{shots}/chart.bmp", "rb").read(), 14)
print(f"Pillow: {bmp.format} mode {bmp.mode} {bmp.size[0]}x{bmp.size[1]}, dpi {bmp.info.get('dpi')}")
print(f"BMP header: {fields[4]} bit, {fields[7]} x {fields[8]} px/m, {fields[9]} palette entries")
book = xlrd.open_workbook(f"{shots}/data.xls", encoding_override="cp1250")
sheet = book.sheet_by_index(0)
print(f"xlrd: BIFF {book.biff_version}, {sheet.nrows} rows x {sheet.ncols} columns")
for r in range(sheet.nrows):
    print("  ", [cell.value for cell in sheet.row(r)])
named = {(255, 0, 0): "red", (0, 0, 255): "blue", (255, 255, 0): "yellow", (0, 255, 255): "cyan"}
for shot in ("export_13_image_chosen", "export_18_chart_after"):
    counts = dict.fromkeys(named.values(), 0)
    for n, colour in Image.open(f"{shots}/{shot}.png").convert("RGB").getcolors(1 << 24):
        if colour in named:
            counts[named[colour]] += n
    print(f"{shot}: " + ", ".join(f"{k} {v} px" for k, v in counts.items()))
PY
echo "$name: done"
