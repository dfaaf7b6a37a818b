#!/usr/bin/env bash
# The readout's device-state bar (laser not stable, blink phases 0 and 1) and
# its wired and wireless meteo groups, photographed on a virtual display.
#
#   tools/readout_status_shots.sh [build-folder] [screenshot-folder]
#
# Needs xvfb-run; photographs with tools/x11_shot.py.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$(realpath "${1:-build}")"
shots="${2:-readout_status_shots}"
mkdir -p "$shots"
shots="$(realpath "$shots")"
command -v xvfb-run >/dev/null || { echo "readout_status_shots: xvfb-run missing" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 800x400x24" \
    "$build/examples/qmx_readout_status_demo" "$build/src/app/databit/databit.rcc" \
    "$tools/../data/Languages/Qmx50_3D_English.lng" "$shots" "$tools/x11_shot.py"
