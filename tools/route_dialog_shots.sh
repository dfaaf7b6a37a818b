#!/usr/bin/env bash
# Screenshots of the route dialog on a virtual display, opened from the main
# window's File menu (qmx_route_dialog_demo): a pilgrim-step ISO program with
# a base point and a work coordinate system, then the conversational one.
#
#   tools/route_dialog_shots.sh [path/to/qmx_route_dialog_demo] [screenshot-folder]
#
# Needs xvfb-run and ImageMagick's "import"; shots 27_route_iso,
# 27_route_heidenhain.
set -euo pipefail
exe="${1:-build/tests/qmx_route_dialog_demo}"
shots="${2:-shots}"
[[ -x "$exe" ]] || { echo "route dialog: no program at $exe" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "route dialog: xvfb-run missing" >&2; exit 2; }
command -v import >/dev/null || { echo "route dialog: import missing" >&2; exit 2; }
root="$(dirname "$(realpath "$0")")/.."
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/program/Languages" "$work/runtime"
chmod 700 "$work/runtime"
cp "$root"/data/Languages/*.lng "$work/program/Languages/"
mkdir -p "$shots"
XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1024x768x24" "$(realpath "$exe")" "$work/program" "$(realpath "$shots")"
