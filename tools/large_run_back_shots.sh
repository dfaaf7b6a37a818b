#!/usr/bin/env bash
# A long positioning file through Report, File › Save as and Back on the
# built-in simulator, in English: opened from File › Open on the positioning
# page (the report page's browse view), Report (the evaluation view; the
# too-few-cycles question answered OK), File › Save as (the machine data
# applied, the file written, the page back on its browse view), then Back
# (the positioning page with its charts and deviation table redrawn). Each
# step is photographed once done and timed from its click to what it shows;
# the program's resident memory is written after each. Before the Save as,
# the report's print preview (the table of measured points declined) and the
# measurement table (scrolled to its last row); after the Back, the
# compensation table.
#
#   tools/large_run_back_shots.sh [program] [screenshot-folder] FILE.dt2
#
# FILE comes from the program's own writer (bench_open_file or
# bench_large_run with QMX_BENCH_KEEP_FILES set keep theirs). Needs xvfb-run,
# xdotool and the accessibility bus (at-spi2-core, dbus-x11, python3-gi,
# gir1.2-atspi-2.0).
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
name=large_run_back default_shots=large_run_back_shots a11y=1
if [[ "${1:-}" != "--inner" ]]; then set -- "$1" "$2" "$(realpath "$3")"; fi
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"
file="$4"
[[ -s "$file" ]] || fail "no file $file"

now() { date +%s.%N; }
took() { echo "$name: $1: $(echo "$3 - $2" | bc) s"; }
resident() { echo "$name: resident memory $1: $(awk '/VmRSS/ {print $2, $3}' "/proc/$pid/status")"; }
# Waits up to $2 seconds for a shown push button $1, asking every 0.2 s.
wait_shown() {
    local i
    for ((i = 0; i < $2 * 5; i++)); do
        find_at "push button" "$1" >/dev/null 2>&1 && return 0
        sleep 0.2
    done
    return 1
}

start_program --page=3
# The start-up (the splash's steps) ends before the menu bar is there.
for ((i = 0; i < 300; i++)); do
    find_at "menu item" "File" >/dev/null 2>&1 && break
    sleep 0.2
done
find_at "menu item" "File" >/dev/null 2>&1 || fail "the program never came up"
sleep 1
xdotool windowactivate --sync "$main" 2>/dev/null || true
resident "before the open"

menu "File" "Open" 1
dialog="$(wait_window "^Positioning files" 10)" || fail "no open dialog"
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
xdotool key ctrl+a
xdotool type --delay 20 "$file"
start=$(now)
xdotool key Return
base="$(basename "$file")"
for ((i = 0; i < 1200; i++)); do
    [[ "$(title)" == *"$base"* ]] && break
    sleep 0.05
done
[[ "$(title)" == *"$base"* ]] || fail "the title never named the file: $(title)"
wait_shown "Report" 60 || fail "no browse buttons after the open"
took "File › Open, from Return to the browse view" "$start" "$(now)"
resident "on the browse view"
shot large_run_01_opened

at="$(find_at "push button" "Report")" || fail "no Report button"
start=$(now)
xdotool mousemove $at click 1
# One cycle: too few for the standards; OK evaluates all the same.
for ((i = 0; i < 300; i++)); do
    find_at "push button" "OK" >/dev/null 2>&1 && break
    sleep 0.1
done
asked=$(now)
shot large_run_02_too_few_cycles
press "push button" "OK" 0
start2=$(now)
wait_shown "Preview" 120 || fail "no evaluation view after Report"
took "Report, from the click to the question" "$start" "$asked"
took "Report, from OK to the evaluation view" "$start2" "$(now)"
resident "on the evaluation view"
shot large_run_03_report

# File › Print preview of the evaluation: the table of measured points declined.
menu "File" "Print preview" 0.5
for ((i = 0; i < 100; i++)); do
    find_at "push button" "No" >/dev/null 2>&1 && break
    sleep 0.1
done
start=$(now)
press "push button" "No" 0
for ((i = 0; i < 1200; i++)); do
    find_at "page tab" "ThumbNails" >/dev/null 2>&1 && break
    sleep 0.1
done
find_at "page tab" "ThumbNails" >/dev/null 2>&1 || fail "no print preview"
took "Print preview, from No to its window" "$start" "$(now)"
sleep 2
resident "with the print preview"
echo "$name: print preview titled \"$(xdotool getactivewindow getwindowname 2>/dev/null || true)\""
shot large_run_03b_print_preview
# The preview is the program's shown window that is neither the main
# window nor the simulator's; its close box closes it.
preview=""
for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    [[ "$w" == "$main" || "$(xdotool getwindowname "$w" 2>/dev/null)" == "Simulator" ]] && continue
    preview="$w"
done
[[ -n "$preview" ]] || fail "no preview window to close"
/usr/bin/python3 "$tools/x11_close.py" "$preview" || true
sleep 1
wait_shown "Preview" 30 || fail "no evaluation view after the preview"

# Edit › Measurement table, its last row shown, then its Back (to the
# browse view, where Save as is taken).
start=$(now)
menu "Edit" "Measurement table" 0
wait_shown "Back" 60 || fail "no measurement table"
took "Measurement table, from the menu to the table" "$start" "$(now)"
sleep 1
read -r gx gy < <(xdotool getwindowgeometry "$main" | awk '/Position/ {split($2, p, ","); print p[1] + 100, p[2] + 160}')
xdotool mousemove "$gx" "$gy" click 1
sleep 0.3
xdotool key ctrl+End
sleep 1
shot large_run_03c_table_end
at="$(find_at "push button" "Back")" || fail "no Back on the table"
start=$(now)
xdotool mousemove $at click 1
wait_shown "Report" 60 || fail "no browse view after the table"
took "Measurement table's Back, to the browse view" "$start" "$(now)"

menu "File" "Save as" 0.5
machine_data_question
machine_data_if_asked
saved="$work/saved_large.dt2"
dialog="$(wait_window "^Positioning files" 20)" || fail "no save dialog"
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
sleep 0.3
xdotool key ctrl+a
xdotool type --delay 20 "$saved"
start=$(now)
xdotool key Return
wait_shown "Menu" 120 || fail "no browse view after Save as"
took "File › Save as, from Return to the browse view" "$start" "$(now)"
[[ -s "$saved" ]] || fail "no file saved"
echo "$name: saved $(stat -c %s "$saved") bytes (the file opened: $(stat -c %s "$file"))"
resident "after Save as"
shot large_run_04_saved

# Back of the browse buttons: the positioning page, its live chart and table
# redrawn with every point.
at="$(find_at "push button" "Back")" || fail "no Back button"
start=$(now)
xdotool mousemove $at click 1
wait_shown "Next" 600 || fail "the positioning page's cycle buttons never came"
took "Back, from the click to the positioning page" "$start" "$(now)"
resident "on the positioning page"
echo "$name: peak resident memory: $(awk '/VmHWM/ {print $2, $3}' "/proc/$pid/status")"
sleep 1
shot large_run_05_back
echo "$name: title: $(title)"

# File › Compensation table of the run, then its Close.
start=$(now)
menu "File" "Compensation table..." 0
dialog="$(wait_window "^Choose the data format$" 120)" || fail "no compensation table"
took "Compensation table, from the menu to its window" "$start" "$(now)"
sleep 2
resident "with the compensation table"
shot large_run_06_compensation_table
# The table's last lines: Ctrl+End in the text.
read -r cx cy < <(xdotool getwindowgeometry "$dialog" | awk '/Position/ {split($2, p, ","); print p[1] + 200, p[2] + 200}')
xdotool mousemove "$cx" "$cy" click 1
sleep 0.3
xdotool key ctrl+End
sleep 1
shot large_run_07_compensation_table_end
press "push button" "Close" 1
echo "$name: done"
/usr/bin/python3 "$tools/x11_close.py" "$main" || true
sleep 2
