#!/usr/bin/env bash
# Screenshots of the flatness-family page on a virtual display against the
# head emulator on a pseudo-terminal (examples/app/flatness_demo_main.cpp): the
# map measured line by line through line mode, turned, saved and read back;
# squareness with two lines; the squareness dialog ("39_*.png").
#
#   tools/flatness_shots.sh [screenshot-folder] [path/to/qmx_flatness_demo]
#
#
# Needs xvfb-run.
set -euo pipefail
shots="${1:-shots}"
exe="${2:-build/examples/qmx_flatness_demo}"
[[ -x "$exe" ]] || { echo "flatness: no program at $exe" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "flatness: xvfb-run missing" >&2; exit 2; }
root="$(dirname "$(realpath "$0")")/.."
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/program/Languages" "$work/runtime"
chmod 700 "$work/runtime"
cp "$root"/data/Languages/*.lng "$work/program/Languages/"
mkdir -p "$shots"
XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1024x768x24" "$(realpath "$exe")" "$work/program" "$(realpath "$shots")"
