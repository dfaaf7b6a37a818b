#!/usr/bin/env bash
# Screenshots of a dialog demo on a virtual display: the demo opens its
# dialogs from the main window's menus and photographs each while it is up.
#
#   tools/dialog_demo_shots.sh <demo> [screenshot-folder] [path/to/demo-program]
#
# <demo> is machine_dialogs (26_errors_iso, 26_errors_axis_y,
# 26_machine_data_pl, 26_base_length_inch), compensation_dialog
# (27_compensation_siemens) or route_dialog (27_route_iso, 27_route_heidenhain).
# Needs xvfb-run and ImageMagick's "import".
set -euo pipefail
demo="${1:?usage: $0 <demo> [screenshot-folder] [program]}"
shots="${2:-shots}"
exe="${3:-build/examples/qmx_${demo}_demo}"
[[ -x "$exe" ]] || { echo "$demo: no program at $exe" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "$demo: xvfb-run missing" >&2; exit 2; }
command -v import >/dev/null || { echo "$demo: import missing" >&2; exit 2; }
root="$(dirname "$(realpath "$0")")/.."
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/program/Languages" "$work/runtime"
chmod 700 "$work/runtime"
cp "$root"/data/Languages/*.lng "$work/program/Languages/"
mkdir -p "$shots"
XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1024x768x24" "$(realpath "$exe")" "$work/program" "$(realpath "$shots")"
