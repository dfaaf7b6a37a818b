#!/bin/sh
# The standard preview window on a real (virtual) display: the proof
# report's Preview and a page file's PreviewModal in qmx_report_sampler,
# driven with xdotool; screenshots of each step go to OUT.
#   tools/preview_sampler_shots.sh BUILD_DIR OUT_DIR
set -eu
BUILD=${1:?build dir}
OUT=${2:?output dir}
mkdir -p "$OUT"
exec xvfb-run -a -s "-screen 0 1024x768x24" sh -eu -c '
BUILD=$1; OUT=$2
SAMPLER=$BUILD/tests/qmx_report_sampler
TMP=$(mktemp -d)
shot() { echo "shot $1"; sleep 0.6; import -window root "$OUT/$1.png"; }
waitdlg() { for i in $(seq 1 50); do D=$(xdotool search --name "$1" 2>/dev/null | head -1) && [ -n "$D" ] && return 0; sleep 0.1; done; return 1; }
waitwin() { for i in $(seq 1 100); do W=$(xdotool search --name "$1" 2>/dev/null | head -1) && [ -n "$W" ] && return 0; sleep 0.1; done; return 1; }
key() { xdotool windowactivate --sync "$W" 2>/dev/null || true; xdotool key --window "$W" "$@" 2>/dev/null || true; sleep 0.3; }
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
click() { xdotool mousemove --window "$W" "$1" "$2" click 1; sleep 0.5; }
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
"$SAMPLER" pages 6 "$TMP/out.pdf" > "$TMP/pages.log" 2>&1 &
P=$!
waitwin "Joined pages"
sleep 2
key Next; key Next
shot modal_pages
key Escape
wait $P || true
cat "$TMP/pages.log"
rm -rf "$TMP"
' sh "$BUILD" "$OUT"
