#!/bin/sh
# The report engine's windows on a real (virtual) display in
# qmx_report_sampler, driven with xdotool; screenshots of each step go to
# OUT, their names starting with PREFIX. PARTS (all by default) choose:
#   preview  the proof report's Preview: fit, width, 100 %, paging by keys
#            and wheel, go-to, search and a hit clicked
#   pages    a page file's PreviewModal
#   builder  the expression builder: COPY('abc',1,2) put together on the
#            function pages, validated, a broken expression refused, OK
#   xml      the XML viewer on the document the viewer tests write:
#            pages, zoom, go-to and search
#   design   the proof report shown as its design surface: top, scrolled by
#            the wheel, bottom
#   tools/preview_sampler_shots.sh BUILD_DIR OUT_DIR [PREFIX [PARTS...]]
set -eu
BUILD=${1:?build dir}
OUT=${2:?output dir}
PREFIX=${3:-}
if [ $# -gt 3 ]; then shift 3; PARTS="$*"; else PARTS="preview pages builder xml design"; fi
ROOT=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$OUT"
exec xvfb-run -a -s "-screen 0 1024x768x24" sh -eu -c '
BUILD=$1; OUT=$2; PREFIX=$3; PARTS=$4; ROOT=$5
SAMPLER=$BUILD/examples/qmx_report_sampler
TMP=$(mktemp -d)
part() { case " $PARTS " in *" $1 "*) return 0 ;; esac; return 1; }
shot() { echo "shot $PREFIX$1"; sleep 0.6; import -window root "$OUT/$PREFIX$1.png"; }
waitdlg() { for i in $(seq 1 50); do D=$(xdotool search --name "$1" 2>/dev/null | head -1) && [ -n "$D" ] && return 0; sleep 0.1; done; return 1; }
waitwin() { for i in $(seq 1 100); do W=$(xdotool search --name "$1" 2>/dev/null | head -1) && [ -n "$W" ] && return 0; sleep 0.1; done; return 1; }
# A second visible window named $1 (a message over a window of that name).
waitother() { for i in $(seq 1 50); do D=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -vx "$W" | head -1) && [ -n "$D" ] && return 0; sleep 0.1; done; return 1; }
# Waits up to 5 s for the sampler to end, then stops it.
finish() { for i in $(seq 1 50); do kill -0 $P 2>/dev/null || break; sleep 0.1; done; if kill $P 2>/dev/null; then echo "sampler still running: stopped"; fi; wait $P || true; }
# Presses Return on the message $D through the keyboard focus.
closemsg() { xdotool windowfocus --sync "$D" 2>/dev/null || true; xdotool key Return 2>/dev/null || true; sleep 0.5; }
key() { xdotool windowactivate --sync "$W" 2>/dev/null || true; xdotool key --window "$W" "$@" 2>/dev/null || true; sleep 0.3; }
click() { xdotool mousemove --window "$W" "$1" "$2" click 1; sleep 0.5; }
if part preview; then
"$SAMPLER" preview "$TMP/out.pdf" > "$TMP/preview.log" 2>&1 &
P=$!
waitwin "Raport kontrolny"
sleep 2
shot preview_fit
key Next; key Next; shot preview_page3
key End; shot preview_end
key Home
for i in 1 2 3 4 5 6; do xdotool mousemove --window "$W" 500 300 click 5; sleep 0.1; done
shot preview_wheel_down
for i in 1 2; do xdotool mousemove --window "$W" 500 300 click 4; sleep 0.1; done
shot preview_wheel_up
click 53 15; shot preview_width
click 87 15; shot preview_100
for i in 1 2 3 4 5; do xdotool mousemove --window "$W" 500 300 click 5; sleep 0.1; done
shot preview_100_scrolled
click 19 15
click 273 15
waitdlg "Select a page"; sleep 0.5
xdotool windowactivate --sync "$D" 2>/dev/null || true
xdotool key --window "$D" ctrl+a 2>/dev/null || true
xdotool type --window "$D" 5 2>/dev/null || true; xdotool key --window "$D" Return 2>/dev/null || true; sleep 0.5
shot preview_goto5
click 307 15
waitdlg "Search for Text"; sleep 0.5
xdotool windowactivate --sync "$D" 2>/dev/null || true
xdotool mousemove --window "$D" 100 36 click 1 2>/dev/null || true
xdotool type --window "$D" "Suma grupy" 2>/dev/null || true; sleep 0.2
xdotool mousemove --window "$D" 170 96 click 1 2>/dev/null || true; sleep 1
shot preview_search
xdotool mousemove --window "$W" 40 112 click 1; sleep 0.5
shot preview_search_clicked
key Escape
wait $P || true
cat "$TMP/preview.log"
fi
if part pages; then
"$SAMPLER" pages 6 "$TMP/out.pdf" > "$TMP/pages.log" 2>&1 &
P=$!
waitwin "Joined pages"
sleep 2
key Next; key Next
shot modal_pages
key Escape
wait $P || true
cat "$TMP/pages.log"
fi
if part builder; then
# The builder lies at the top left (no window manager); its pages start
# 30 pixels down.
"$SAMPLER" builder > "$TMP/builder.log" 2>&1 &
P=$!
waitwin "Expression Builder"
sleep 1
shot builder_main
click 412 138
shot builder_functions
click 40 84
shot builder_statistical
click 40 48; click 180 132
shot builder_copy_chosen
click 327 302
sleep 0.5
click 60 111; xdotool key --window "$W" apostrophe a b c apostrophe
click 60 151; xdotool type --window "$W" 1
click 60 191; xdotool type --window "$W" 2
shot builder_copy_arguments
click 327 302
shot builder_copy_inserted
click 57 302
waitother "Expression Builder"; sleep 0.5
shot builder_validated
closemsg
click 200 100; xdotool key --window "$W" ctrl+a || true; xdotool type --window "$W" "1 +" || true
click 57 302
waitother "Expression Builder"; sleep 0.5
shot builder_error
closemsg
click 200 100; xdotool key --window "$W" ctrl+a Delete || true
xdotool type --window "$W" "SUM(1, 2) + 3" || true
shot builder_before_ok
click 327 302
finish
cat "$TMP/builder.log"
fi
if part xml; then
/usr/bin/python3 "$ROOT/tests/reports/engine/xml/make_documents.py" "$TMP/xml"
"$SAMPLER" xml "$TMP/xml/main.xml" > "$TMP/xml.log" 2>&1 &
P=$!
waitwin "Report Preview"
sleep 1
shot xml_page1
click 19 15; shot xml_fit
click 53 15; shot xml_width
click 87 15
key Next; shot xml_page2
key Prior
click 273 15
waitdlg "Select Page" || echo "no go-to dialog"; sleep 0.5
xdotool windowactivate --sync "$D" 2>/dev/null || true
xdotool type --window "$D" 2 2>/dev/null || true; xdotool key --window "$D" Return 2>/dev/null || true; sleep 0.5
shot xml_goto2
click 307 15
waitdlg "Search|BRX" || echo "no search dialog"; sleep 0.5
xdotool windowactivate --sync "$D" 2>/dev/null || true
xdotool mousemove --window "$D" 100 36 click 1 2>/dev/null || true
xdotool type --window "$D" "total" 2>/dev/null || true; sleep 0.2
shot xml_search_dialog
xdotool mousemove --window "$D" 173 96 click 1 2>/dev/null || true; sleep 1
shot xml_search
key Escape
finish
cat "$TMP/xml.log"
fi
if part design; then
"$SAMPLER" design > "$TMP/design.log" 2>&1 &
P=$!
waitwin "Report design"
sleep 1.5
# The shown window (an earlier one of that name may be gone by now).
W=$(xdotool search --onlyvisible --name "Report design" 2>/dev/null | tail -1)
shot design_top
for i in $(seq 1 8); do xdotool mousemove --window "$W" 400 300 click 5; sleep 0.05; done
shot design_wheel
for i in $(seq 1 40); do xdotool mousemove --window "$W" 990 730 click 1; sleep 0.05; done
shot design_bottom
key Escape
finish
cat "$TMP/design.log"
fi
rm -rf "$TMP"
' sh "$BUILD" "$OUT" "$PREFIX" "$PARTS" "$ROOT"
