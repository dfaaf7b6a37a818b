#!/usr/bin/env bash
# The positioning page entered with no head ("--page=3", the splash's Skip):
# while it waits for the head's first data the page shows itself waiting and
# the window goes on painting. Screenshots a few tenths of a second apart
# from the main window's showing, then once the wait is over:
#   positioning_wait_<n>.png, positioning_after_wait.png
#
#   tools/positioning_wait_shot.sh [build-folder] [screenshot-folder]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core, dbus-x11,
# python3-gi, gir1.2-atspi-2.0).
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
name=positioning_wait default_shots=positioning_wait_shots build_folder=1 a11y=1 chart_pictures=1
source "$tools/program_session.sh" "$@"

cd "$work"
"$program/qmx" --page=3 >"$work/qmx.out" 2>&1 &
pid=$!
pids+=("$pid")
skip="$(sed -n 's/^SplashAnulujButton\.caption=//p' "$program/Languages/Qmx50_3D_English.lng" | head -n1 | tr -d '&\r')"
at=""
for ((i = 0; i < 60; i++)); do
    at="$(find_at "push button" "$skip" 2>/dev/null)" && break
    sleep 0.5
done
[[ -n "$at" ]] || fail "no $skip on the splash"
xdotool mousemove $at click 1
main="$(wait_window "QMX50-3D" 40)" || fail "no main window"
for n in 1 2 3 4 5 6; do
    shot "positioning_wait_$n"
    sleep 0.4
done
sleep 3
shot positioning_after_wait
