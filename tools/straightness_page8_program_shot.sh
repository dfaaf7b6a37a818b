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

if [[ "${1:-}" != "--inner" ]]; then
    exe="${1:-build/src/app/qmx}"
    shots="${2:-shots}"
    [[ -x "$exe" ]] || { echo "straightness_page8: no program at $exe" >&2; exit 2; }
    mkdir -p "$shots"
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inner "$(realpath "$exe")" "$(realpath "$shots")"
fi

exe="$2"
shots="$3"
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
[[ -d "$program/Languages" ]] || { mkdir -p "$program/Languages"; cp "$tools"/../data/Languages/*.lng "$program/Languages/"; }
printf '[Options]\nType_Connection=0\nDisplay_Auto_Resolution=0\nDisplay_Width=1000\nDisplay_Height=700\nLanguage=en\n' >"$program/qmx.ini"

# A 3D line of 11 stations 100 mm apart: a vertical bow of 8 µm and a side
# S of ±3 µm (position, vertical and horizontal deviation in µm as stored).
line="$work/line3d.dt4"
points=""
for i in $(seq 0 10); do
    points+="$(/usr/bin/python3 -c "import math; i=$i; print(f'{100*i},{0.32*i*(10-i):.2f},{3*math.sin(math.pi*i/5):.2f}')") "
done
/usr/bin/python3 "$tools/../tests/modes/run/straightness_dt4.py" write "$line" 3 $points
echo "straightness_page8: $line with $points"

wait_window() {
    local name="$1" limit="$2" i id
    for ((i = 0; i < limit * 10; i++)); do
        id="$(xdotool search --onlyvisible --name "$name" 2>/dev/null | tail -1 || true)"
        [[ -n "$id" ]] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
fail() { echo "straightness_page8: FAIL: $*" >&2; tail -20 "$work/qmx.out" >&2 || true; kill "$pid" 2>/dev/null || true; exit 1; }

cd "$work"
"$program/qmx" --simulator-if-no-head --page=8 "$line" >"$work/qmx.out" 2>&1 &
pid=$!
if ! main="$(wait_window "QMX50-3D" 8)"; then
    splash="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1 || true)"
    [[ -n "$splash" ]] && xdotool windowfocus --sync "$splash" 2>/dev/null || true
    xdotool key F5
    main="$(wait_window "QMX50-3D" 40)" || fail "no main window"
fi
wait_window "^Simulator$" 20 >/dev/null || true
sleep 4
xdotool windowactivate --sync "$main" 2>/dev/null || true
sleep 1
/usr/bin/python3 "$tools/x11_shot.py" "$shots/38_page8_program.png"
echo "straightness_page8: screenshot $shots/38_page8_program.png"
/usr/bin/python3 "$tools/x11_shot.py" "$shots/38_page8_program_window.png" "$main" || true
/usr/bin/python3 "$tools/x11_close.py" "$main" || true
sleep 2
kill "$pid" 2>/dev/null || true
