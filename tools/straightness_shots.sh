#!/usr/bin/env bash
# Screenshots of the straightness pages on a virtual display against the
# head emulator on a pseudo-terminal (examples/app/straightness_demo_main.cpp):
# menu page, entry, a timed Wollaston run live and its results, the
# reference moved by a click, the mirror dialog, the table page, the 3D
# method, the 3D page and a pitch/yaw run ("38_*.png").
#
#   tools/straightness_shots.sh [screenshot-folder] [path/to/qmx_straightness_demo]
#
# Needs xvfb-run.
set -euo pipefail
shots="${1:-shots}"
exe="${2:-build/examples/qmx_straightness_demo}"
[[ -x "$exe" ]] || { echo "straightness: no program at $exe" >&2; exit 2; }
command -v xvfb-run >/dev/null || { echo "straightness: xvfb-run missing" >&2; exit 2; }
root="$(dirname "$(realpath "$0")")/.."
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/program/Languages" "$work/runtime"
chmod 700 "$work/runtime"
cp "$root"/data/Languages/*.lng "$work/program/Languages/"
mkdir -p "$shots"
XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1024x768x24" "$(realpath "$exe")" "$work/program" "$(realpath "$shots")"
