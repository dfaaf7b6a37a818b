#!/usr/bin/env bash
# Screenshot of the compensation-table dialog on a virtual display, opened
# from the main window's File command (qmx_compensation_dialog_demo): the
# SIEMENS layout over an eleven-point replayed run.
#
#   tools/compensation_dialog_shots.sh [path/to/qmx_compensation_dialog_demo] [screenshot-folder]
#
# Needs xvfb-run and ImageMagick's "import"; shot 27_compensation_siemens.
set -euo pipefail
exe="${1:-build/tests/qmx_compensation_dialog_demo}"
shots="${2:-shots}"
[[ -x "$exe" ]] || { echo "compensation dialog: no program at $exe" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "compensation dialog: xvfb-run missing" >&2; exit 2; }
command -v import >/dev/null || { echo "compensation dialog: import missing" >&2; exit 2; }
root="$(dirname "$(realpath "$0")")/.."
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/program/Languages" "$work/runtime"
chmod 700 "$work/runtime"
cp "$root"/data/Languages/*.lng "$work/program/Languages/"
mkdir -p "$shots"
XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1024x768x24" "$(realpath "$exe")" "$work/program" "$(realpath "$shots")"
