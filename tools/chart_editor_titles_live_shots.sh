#!/usr/bin/env bash
# The chart editor's Titles and Legend pages after a positioning run, on a
# virtual display against the head emulator, in English: once the run has
# ended a double click on the chart opens the editor; on "Titles" the
# title gets two lines through the text editor ("Edit...", the lines typed,
# OK); on "Legend" the "Position" tab's "Custom:" box is checked and the
# legend moved to Left 60, Top 40; the chart after the editor closed.
#
#   tools/chart_editor_titles_live_shots.sh [build-folder] [screenshot-folder]
#
# Needs what tools/chart_editor_live_shots.sh needs. Takes about a minute:
# not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=chart_editor_titles
default_shots=chart_editor_titles_shots
# shellcheck source=live_run_session.sh
source "$tools/live_run_session.sh" "$@"
shot live_01_page
start_run
# The zero point and the first target.
sleep "${FIRST_WAIT:-5}"
shot live_02_first_points

# The program writes the live chart's title (cycle and point) at every
# point: the title is edited once the run has ended ("Repeat" shown).
wait_run_end
shot live_03_run_ended

open_chart_editor
press "page tab" "Titles" 1.5
shot titles_01_page

# The title's text editor: two lines typed over the old text, OK.
press "push button" "Edit" 1.5
wait_window "^Text Editor$" 10 >/dev/null || fail "no text editor"
shot titles_02_text_editor
xdotool key ctrl+a
xdotool type --delay 30 "Positioning X axis"
xdotool key Return
xdotool type --delay 30 "Run 1: forward and back"
sleep 0.5
shot titles_03_two_lines_typed
press "push button" "OK" 1.5
shot titles_04_two_line_title

# The legend at a custom place: "Custom:" checked, then Left and Top typed
# into the boxes below it; the Left box's middle lies (44, 24) right of and
# below the check box's, the Top box 28 lower.
press "page tab" "Legend" 1.5
press "page tab" "Position" 1
shot titles_05_legend_position
atcustom="$(find_at "check box" "Custom:")" || fail "no \"Custom:\" shown"
xdotool mousemove $atcustom click 1
sleep 1
read -r xc yc <<<"$atcustom"
xdotool mousemove $((xc + ${LEFT_DX:-44})) $((yc + ${LEFT_DY:-24})) click --repeat 3 --delay 80 1
xdotool key ctrl+a
xdotool type --delay 50 "60"
xdotool mousemove $((xc + ${LEFT_DX:-44})) $((yc + ${LEFT_DY:-24} + 28)) click --repeat 3 --delay 80 1
xdotool key ctrl+a
xdotool type --delay 50 "40"
sleep 1
shot titles_06_legend_custom

xdotool windowfocus --sync "$editor" 2>/dev/null || true
xdotool key Escape
sleep 2
shot titles_07_chart_after
echo quit >&7
sleep 1
wait "$emu" 2>/dev/null || true
