#!/usr/bin/env bash
# The chart editor's Export tab on the sampler chart, on a virtual display:
# the Picture page with the bitmap's options, the metafile's, the Native
# page and the Data page, one screenshot each.
#
#   tools/chart_export_shots.sh [build-folder] [screenshot-folder]
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if [[ "${1:-}" != "--inner" ]]; then
    build="$(realpath "${1:-build}")"
    shots="${2:-chart_export_shots}"
    mkdir -p "$shots"
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inner "$build" "$(realpath "$shots")"
fi
build="$2"
shots="$3"
sampler="$build/examples/qmx_chart_editor_sampler"
[[ -x "$sampler" ]] || { echo "chart_export_shots: no sampler in $build" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
export QT_QPA_PLATFORM=xcb
for page in picture metafile native data; do
    "$sampler" --tab=export --export="$page" >"$work/$page.out" 2>&1 &
    pid=$!
    sleep 4
    /usr/bin/python3 "$tools/x11_shot.py" "$shots/export_$page.png" && echo "chart_export_shots: $shots/export_$page.png"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
done
