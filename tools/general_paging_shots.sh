#!/usr/bin/env bash
# The chart editor's Paging and General pages on the sampler chart, on a
# virtual display: Paging with its page navigator on page 1 of 3, after
# Next and after Last; General on its Fonts tab, then two fonts selected
# with Ctrl and resized together in the embedded font editor.
#
#   tools/general_paging_shots.sh [build-folder] [screenshot-folder]
#
# Needs xvfb-run and xdotool. Places inside the editor window can be moved
# by NEXT_X/Y, LAST_X/Y, FONT1_Y, FONT2_Y, SIZE_X/Y.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [[ "${1:-}" != "--inner" ]]; then
    build="$(realpath "${1:-build}")"
    shots="${2:-general_paging_shots}"
    mkdir -p "$shots"
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inner "$build" "$(realpath "$shots")"
fi

build="$2"
shots="$3"
sampler="$build/examples/qmx_chart_editor_sampler"
[[ -x "$sampler" ]] || { echo "general_paging: no sampler in $build" >&2; exit 2; }
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$(mktemp -d)"
pictures="$(cd "$tools/.." && pwd)/data/ChartPictures"

shot() { /usr/bin/python3 "$tools/x11_shot.py" "$shots/$1.png" && echo "general_paging: $shots/$1.png"; }
# A click at (x, y) of the editor window's client area, with keys held.
click_in() {
    eval "$(xdotool getwindowgeometry --shell "$editor")"
    xdotool mousemove $((X + $1)) $((Y + $2))
    if [[ -n "${3:-}" ]]; then xdotool keydown "$3" click 1 keyup "$3"; else xdotool click 1; fi
    sleep 0.8
}
start() {
    "$sampler" --pictures="$pictures" "$@" >/dev/null 2>&1 &
    pid=$!
    sleep 3
    editor="$(xdotool search --onlyvisible --name "^Edit" | tail -1)"
    [[ -n "$editor" ]] || { echo "general_paging: no editor window" >&2; exit 1; }
}
stop() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

start --tab=paging
shot paging_01_page1_of_3
click_in "${NEXT_X:-158}" "${NEXT_Y:-188}"
shot paging_02_next_page2
click_in "${LAST_X:-218}" "${LAST_Y:-188}"
shot paging_03_last_page3
stop

start --tab=general --inner=3
shot general_01_fonts
# Two more fonts besides the title's ("Footer" and "Legend"), picked with
# Ctrl, then the size typed into the font editor.
click_in 40 "${FONT1_Y:-140}" ctrl
click_in 40 "${FONT2_Y:-204}" ctrl
shot general_02_three_fonts_selected
click_in "${SIZE_X:-203}" "${SIZE_Y:-142}"
xdotool key ctrl+a type "16"
xdotool key Tab
sleep 1
shot general_03_resized_together
stop
