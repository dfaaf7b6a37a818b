#!/usr/bin/env bash
# The chart editor in the running program on a virtual display: the
# positioning page (page 3) on the built-in simulator; a double click on its
# live chart opens the editor on that chart ("Editing " and the chart's
# title or the page's name, the program's hidden tabs); its series list;
# "Add..." opens the series gallery; Chart › 3D shows the 3D page.
#
#   tools/chart_editor_program_shots.sh [path/to/qmx] [screenshot-folder]
#
# Needs xvfb-run and xdotool; screenshots with tools/x11_shot.py.
set -euo pipefail
x11_tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [[ "${1:-}" != "--inner" ]]; then
    exe="${1:-build/src/app/qmx}"
    shots="${2:-}"
    [[ -x "$exe" ]] || { echo "chart_editor_program: no program at $exe" >&2; exit 2; }
    [[ -z "$shots" ]] || { mkdir -p "$shots"; shots="$(realpath "$shots")"; }
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inner "$(realpath "$exe")" "$shots"
fi

exe="$2"
shots="${3:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime"
export XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb

program="$work/program"
mkdir -p "$program"
cp "$exe" "$program/qmx"
for d in Languages databit.rcc Preview Office; do
    [[ -e "$(dirname "$exe")/$d" ]] && cp -r "$(dirname "$exe")/$d" "$program/"
done
printf '[Options]\nType_Connection=0\nDisplay_Auto_Resolution=0\nDisplay_Width=1000\nDisplay_Height=700\nLanguage=en\n' >"$program/qmx.ini"

shot() {
    [[ -n "$shots" ]] || return 0
    /usr/bin/python3 "$x11_tools/x11_shot.py" "$shots/$1.png" && echo "chart_editor_program: screenshot $shots/$1.png"
}
wait_window() {
    local name="$1" limit="$2" i id
    for ((i = 0; i < limit * 10; i++)); do
        id="$(xdotool search --onlyvisible --name "$name" 2>/dev/null | tail -1 || true)"
        [[ -n "$id" ]] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
fail() { echo "chart_editor_program: FAIL: $*" >&2; tail -20 "$work/qmx.out" >&2 || true; kill "$pid" 2>/dev/null || true; exit 1; }
# A click at (x, y) of a window's client area.
click_in() {
    local win="$1" x="$2" y="$3" n="${4:-1}"
    eval "$(xdotool getwindowgeometry --shell "$win")"
    xdotool mousemove $((X + x)) $((Y + y)) click --repeat "$n" --delay 80 1
    sleep 1
}

cd "$work"
"$program/qmx" --simulator-if-no-head --page=3 >"$work/qmx.out" 2>&1 &
pid=$!
if ! main="$(wait_window "QMX50-3D" 8)"; then
    splash="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1 || true)"
    [[ -n "$splash" ]] && xdotool windowfocus --sync "$splash" 2>/dev/null || true
    xdotool key F5
    main="$(wait_window "QMX50-3D" 40)" || fail "no main window"
fi
wait_window "^Simulator$" 20 >/dev/null || true
sleep 2
xdotool windowactivate --sync "$main" 2>/dev/null || true
sleep 1
shot positioning_page

# The live chart fills the display tab left of its value table.
click_in "$main" "${CHART_X:-300}" "${CHART_Y:-330}" 2
editor="$(wait_window "^Editing " 10)" || fail "no editor after the double click"
echo "chart_editor_program: editor \"$(xdotool getwindowname "$editor")\""
sleep 1
shot editor_series_list

xdotool windowfocus --sync "$editor" 2>/dev/null || true
xdotool key alt+a
gallery="$(wait_window "^VavIdudu Gallery$" 10)" || fail "no gallery"
sleep 1
shot editor_gallery
xdotool windowfocus --sync "$gallery" 2>/dev/null || true
xdotool key Escape
sleep 1

# Add "Bar" (a double click on its miniature), then Change the new series
# to "Area" the same way.
xdotool windowfocus --sync "$editor" 2>/dev/null || true
xdotool key alt+a
gallery="$(wait_window "^VavIdudu Gallery$" 10)" || fail "no gallery for Add"
sleep 1
click_in "$gallery" "${BAR_X:-176}" "${BAR_Y:-107}" 2
shot editor_bar_added
xdotool windowfocus --sync "$editor" 2>/dev/null || true
xdotool key alt+c
gallery="$(wait_window "^VavIdudu Gallery$" 10)" || fail "no gallery for Change"
sleep 1
shot editor_change_gallery
click_in "$gallery" "${AREA_X:-410}" "${AREA_Y:-107}" 2
shot editor_area_changed

# Chart › 3D: the sub-tab row of the Chart tab.
click_in "$editor" "${TAB3D_X:-74}" "${TAB3D_Y:-34}"
shot editor_3d_page

xdotool windowfocus --sync "$editor" 2>/dev/null || true
xdotool key Escape
sleep 1
echo "chart_editor_program: OK"
/usr/bin/python3 "$x11_tools/x11_close.py" "$main" || true
sleep 2
kill "$pid" 2>/dev/null || true
