#!/usr/bin/env bash
# Screenshots of the machine-data dialogs on a virtual display, opened from
# the main window's menu items (qmx_machine_dialogs_demo): the permissible
# errors on the ISO tab with a machine and then on axis Y with the same
# machine, the machine data in Polish, the base length in the inch system.
#
#   tools/machine_dialogs_shots.sh [path/to/qmx_machine_dialogs_demo] [screenshot-folder]
#
# Needs xvfb-run and ImageMagick's "import"; shots 26_errors_iso,
# 26_errors_axis_y, 26_machine_data_pl, 26_base_length_inch.
set -euo pipefail
exe="${1:-build/tests/qmx_machine_dialogs_demo}"
shots="${2:-shots}"
[[ -x "$exe" ]] || { echo "machine dialogs: no program at $exe" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "machine dialogs: xvfb-run missing" >&2; exit 2; }
command -v import >/dev/null || { echo "machine dialogs: import missing" >&2; exit 2; }
root="$(dirname "$(realpath "$0")")/.."
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/program/Languages" "$work/runtime"
chmod 700 "$work/runtime"
cp "$root"/data/Languages/*.lng "$work/program/Languages/"
mkdir -p "$shots"
XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1024x768x24" "$(realpath "$exe")" "$work/program" "$(realpath "$shots")"
