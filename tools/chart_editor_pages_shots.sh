#!/usr/bin/env bash
# The chart editor's Axis page and its dialogs on the sampler chart, on a
# virtual display: each of the page's six tabs for the bottom axis, the
# title's "Format" and the labels' "Format" and "Text" tabs, the
# increment dialog (numeric and date-time axis) and the limit dialog.
#
#   tools/chart_editor_pages_shots.sh [build-folder] [screenshot-folder]
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [[ "${1:-}" != "--inner" ]]; then
    build="$(realpath "${1:-build}")"
    shots="${2:-chart_editor_pages_shots}"
    mkdir -p "$shots"
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inner "$build" "$(realpath "$shots")"
fi

build="$2"
shots="$3"
sampler="$build/examples/qmx_chart_editor_sampler"
[[ -x "$sampler" ]] || { echo "chart_editor_pages: no sampler in $build" >&2; exit 2; }
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$(mktemp -d)"

# name, then the sampler's arguments.
shoot() {
    local name="$1"
    shift
    "$sampler" --tab=axis "$@" >/dev/null 2>&1 &
    local pid=$!
    sleep 2.5
    /usr/bin/python3 "$tools/x11_shot.py" "$shots/$name.png" && echo "chart_editor_pages: $shots/$name.png"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

tabs=(scales title labels ticks grid position)
for i in "${!tabs[@]}"; do shoot "axis_${tabs[$i]}" --axis-tab="$i"; done
shoot axis_title_format --axis-tab=1 --axis-inner=1
shoot axis_labels_format --axis-tab=2 --axis-inner=1
shoot axis_labels_text --axis-tab=2 --axis-inner=2
shoot axis_increment_numeric --axis-dialog=increment
shoot axis_increment_datetime --datetime --axis-dialog=increment
shoot axis_limit_datetime --datetime --axis-dialog=limit
shoot axis_limit_numeric --axis-dialog=limit
