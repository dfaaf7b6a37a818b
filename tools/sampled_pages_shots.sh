#!/usr/bin/env bash
# Shots of the FFT, circularity and dynamic pages in the running program
# against the head emulator (examples/app/sampled_pages_demo_main.cpp).
#
#   tools/sampled_pages_shots.sh [shot-folder] [path/to/qmx_sampled_pages_demo]
set -euo pipefail
shots="${1:-shots}"
exe="${2:-build/examples/qmx_sampled_pages_demo}"
[[ -x "$exe" ]] || { echo "sampled pages shots: no program at $exe" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "sampled pages shots: xvfb-run missing" >&2; exit 2; }
root="$(dirname "$(realpath "$0")")/.."
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/program/Languages" "$work/runtime"
chmod 700 "$work/runtime"
cp "$root"/data/Languages/*.lng "$work/program/Languages/"
[[ -e "$(dirname "$exe")/../src/app/databit.rcc" ]] && cp "$(dirname "$exe")/../src/app/databit.rcc" "$work/program/"
mkdir -p "$shots"
XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1024x768x24" "$(realpath "$exe")" "$work/program" "$(realpath "$shots")" \
    "$root/tools/x11_shot.py"
