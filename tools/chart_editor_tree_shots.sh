#!/usr/bin/env bash
# The chart editor's tree mode and series groups on the sampler chart, on a
# virtual display: the groups panel (tabs and tree), and tree nodes of an
# axis, a title, a wall, the "Chart" node and a tool.
#
#   tools/chart_editor_tree_shots.sh [build-folder] [screenshot-folder]
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [[ "${1:-}" != "--inner" ]]; then
    build="$(realpath "${1:-build}")"
    shots="${2:-chart_editor_tree_shots}"
    mkdir -p "$shots"
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inner "$build" "$(realpath "$shots")"
fi

build="$2"
shots="$3"
sampler="$build/examples/qmx_chart_editor_sampler"
[[ -x "$sampler" ]] || { echo "chart_editor_tree: no sampler in $build" >&2; exit 2; }
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$(mktemp -d)"

# name, then the sampler's arguments.
shoot() {
    local name="$1"
    shift
    "$sampler" "$@" >/dev/null 2>&1 &
    local pid=$!
    sleep 2.5
    /usr/bin/python3 "$tools/x11_shot.py" "$shots/$name.png" && echo "chart_editor_tree: $shots/$name.png"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

shoot groups_tabs --groups
shoot tree_groups --tree --groups
shoot tree_axis_bottom --tree --node="Chart/Axis/Bottom Axis"
shoot tree_title_subtitle --tree --node="Chart/Titles/SubTitle"
shoot tree_wall_back --tree --node="Chart/Walls/Back"
shoot tree_chart --tree --node=Chart
shoot tree_series_forward --tree --node="Series/Forward"
shoot tree_tool --tree --test-tool --node="Tools/Marker ChartTool1"
