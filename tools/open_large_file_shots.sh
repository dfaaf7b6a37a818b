#!/usr/bin/env bash
# A long positioning file opened from File › Open on the positioning page, on
# the built-in simulator, in English: the page photographed while the file
# is read and once it is drawn (chart and deviation table), with the time
# from the file dialog's Return to the title naming the file, and the
# program's resident memory before the open and then, and its peak.
#
#   tools/open_large_file_shots.sh [program] [screenshot-folder] FILE.dt2
#
# FILE comes from the program's own writer (bench_open_file with
# QMX_BENCH_KEEP_FILES set keeps its files). Needs xvfb-run, xdotool and the
# accessibility bus (at-spi2-core, dbus-x11, python3-gi, gir1.2-atspi-2.0).
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
name=open_large_file default_shots=open_large_file_shots a11y=1
if [[ "${1:-}" != "--inner" ]]; then set -- "$1" "$2" "$(realpath "$3")"; fi
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"
file="$4"
[[ -s "$file" ]] || fail "no file $file"


start_program --page=3
sleep 3
xdotool windowactivate --sync "$main" 2>/dev/null || true
shot open_large_01_before
before="$(title)"
rss_before="$(awk '/VmRSS/ {print $2, $3}' "/proc/$pid/status")"
press "menu item" "File" 1
press "menu item" "Open..." 2
wait_button "Open" 10 || fail "no open dialog"
xdotool type --delay 20 "$file"
start=$(date +%s.%N)
xdotool key Return
sleep 0.5
shot open_large_02_reading
base="$(basename "$file")"
for ((i = 0; i < 600; i++)); do
    [[ "$(title)" == *"$base"* ]] && break
    sleep 0.05
done
end=$(date +%s.%N)
[[ "$(title)" == *"$base"* ]] || fail "the title never named the file: $(title)"
sleep 1
shot open_large_03_opened
echo "$name: title before: $before"
echo "$name: title after: $(title)"
echo "$name: from Return to the title naming the file: $(echo "$end - $start" | bc) s"
echo "$name: resident memory before the open: $rss_before"
echo "$name: resident memory: $(awk '/VmRSS/ {print $2, $3}' "/proc/$pid/status")"
echo "$name: peak resident memory: $(awk '/VmHWM/ {print $2, $3}' "/proc/$pid/status")"
