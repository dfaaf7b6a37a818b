#!/usr/bin/env bash
# The chart editor's series page on the sampler chart, on a virtual display:
# the first series on its Format, General, Marks and Data Source tabs, and
# the bar series made the average of "Forward" per 3 points, applied; and a
# pie chart's series on its Format tab and on its "Circled" tab; the Format
# tabs of an added fast line and an added shape.
#
#   tools/chart_editor_series_shots.sh [build-folder] [screenshot-folder]
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [[ "${1:-}" != "--inner" ]]; then
    build="$(realpath "${1:-build}")"
    shots="${2:-chart_editor_series_shots}"
    mkdir -p "$shots"
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inner "$build" "$(realpath "$shots")"
fi

build="$2"
shots="$3"
sampler="$build/examples/qmx_chart_editor_sampler"
[[ -x "$sampler" ]] || { echo "chart_editor_series: no sampler in $build" >&2; exit 2; }
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$(mktemp -d)"
pictures="$(dirname "$tools")/data/ChartPictures"

for tab in format general marks data function pie circled fastline shape; do
    "$sampler" --series="$tab" --pictures="$pictures" >/dev/null 2>&1 &
    pid=$!
    sleep 2.5
    /usr/bin/python3 "$tools/x11_shot.py" "$shots/series_$tab.png" && echo "chart_editor_series: $shots/series_$tab.png"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
done
