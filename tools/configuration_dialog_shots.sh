#!/usr/bin/env bash
# Screenshots of the configuration dialog on a virtual display: every shown
# tab in Polish and English, the method picture, the inch system applied and
# the readout page showing it, the rotary tab in rotary mode. The picture
# bundle (the method glyphs) comes from the build: build the databit target.
#
#   tools/configuration_dialog_shots.sh [screenshot-folder] [path/to/demo-program]
#
# Needs xvfb-run; photographs with tools/x11_shot.py.
set -euo pipefail
shots="${1:-shots}"
exe="${2:-build/examples/qmx_configuration_dialog_demo}"
[[ -x "$exe" ]] || { echo "configuration shots: no program at $exe" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "configuration shots: xvfb-run missing" >&2; exit 2; }
root="$(dirname "$(realpath "$0")")/.."
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/program/Languages" "$work/runtime"
chmod 700 "$work/runtime"
cp "$root"/data/Languages/*.lng "$work/program/Languages/"
bundle="$(dirname "$exe")/../src/app/databit/databit.rcc"
[[ -e "$bundle" ]] && cp "$bundle" "$work/program/"
mkdir -p "$shots"
XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1024x768x24" "$(realpath "$exe")" "$work/program" "$(realpath "$shots")" \
    "$root/tools/x11_shot.py"
