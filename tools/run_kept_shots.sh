#!/usr/bin/env bash
# A positioning run and its file as an operator handles them, on a virtual
# display against the head emulator, in English: the run measured; the
# program closed with Yes to the save question and the file dialog
# cancelled (the program stays, with the run); File › Save (machine data,
# then the file); File › Open on a file of random bytes (refused with the
# read error, the title and the machine data unchanged); the saved file
# opened again (the run as saved); the report printed to a PDF printer and
# read back with pdftotext (the measurement date and the results).
#
#   tools/run_kept_shots.sh [build-folder] [screenshot-folder]
#
# Needs xvfb-run, xdotool, poppler-utils and the accessibility bus
# (at-spi2-core, dbus-x11, python3-gi, gir1.2-atspi-2.0). About two
# minutes: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=run_kept
default_shots=run_kept_shots pdf_printer=1
# The emulated machine visits the targets once: a run of one cycle ends.
settings='Positioning_Cycles_Number=1\n'
# shellcheck source=live_run_session.sh
source "$tools/live_run_session.sh" "$@"
pdf="${QMX_PDF_PRINTER#*=}"
rm -f "$pdf"


start_run
wait_run_end || fail "the run did not end"
shot run_kept_01_measured
echo "$name: title after the run: $(title)"

# Closing asks; Yes, then the file dialog cancelled: the program stays.
/usr/bin/python3 "$tools/x11_close.py" "$main"
wait_button "Yes" 10 || fail "no save question on closing"
shot run_kept_02_close_question
press "push button" "Yes" 2
# Machine data first when none are entered, then the file dialog.
if wait_button "Apply" 3; then press "push button" "Apply" 2; fi
wait_button "Cancel" 10 || fail "no file dialog after Yes"
shot run_kept_03_save_dialog
press "push button" "Cancel" 3
kill -0 "$pid" 2>/dev/null || fail "the program closed although the file was not written"
find_at "push button" "Repeat" >/dev/null 2>&1 || fail "the run's cycle buttons are gone"
shot run_kept_04_still_there
echo "$name: the program stays with its run after Yes and a cancelled dialog"

# File › Save writes the file.
menu "File" "Save" 2
if wait_button "Apply" 3; then press "push button" "Apply" 2; fi
wait_button "Save" 10 || fail "no save dialog"
press "push button" "Save" 3
# The dialog opens in the measurement-results folder under the program's.
saved="$(find "$program" -name '*.dt2' -newer "$program/qmx.ini" 2>/dev/null | head -n1)"
[[ -n "$saved" ]] || fail "File › Save wrote no file"
cp "$saved" "$work/saved_copy.dt2"
echo "$name: saved $(basename "$saved") ($(stat -c %s "$saved") bytes); title: $(title)"
shot run_kept_05_saved
title_saved="$(title)"

# A file of random bytes with the page's extension: refused, nothing changed.
head -c 5000 /dev/urandom >"$program/random.dt2"
menu "File" "Open..." 2
wait_button "Open" 10 || fail "no open dialog"
xdotool type --delay 30 "$program/random.dt2"
xdotool key Return
sleep 2
shot run_kept_06_random_refused
seek find "" "label" "Error while reading the data file!" >/dev/null 2>&1 ||
    find_at "label" "Error while reading the data file!" >/dev/null 2>&1 ||
    echo "$name: (the error's label was not found among the accessible texts; see the shot)"
press "push button" "OK" 2 || true
[[ "$(title)" == "$title_saved" ]] || fail "the title changed after a refused file: $(title)"
echo "$name: random file refused; title unchanged"

# The saved file opened again.
menu "File" "Open..." 2
wait_button "Open" 10 || fail "no open dialog"
xdotool type --delay 30 "$saved"
xdotool key Return
sleep 3
shot run_kept_07_reopened
cmp -s "$saved" "$work/saved_copy.dt2" || fail "the saved file changed on reading"
echo "$name: reopened; title: $(title)"

# The report printed to the PDF printer and read back.
menu "File" "Print..." 3
if wait_button "No" 3; then press "push button" "No" 2; fi
dialog="$(wait_window "^Print" 20)" || fail "no print dialog"
shot run_kept_08_print_dialog
xdotool windowactivate --sync "$dialog" key Return 2>/dev/null || xdotool key Return
for ((i = 0; i < 100; i++)); do [[ -s "$pdf" ]] && break; sleep 0.2; done
sleep 2
[[ -s "$pdf" ]] || fail "nothing printed"
cp "$pdf" "$shots/run_kept_printed.pdf"
pdftotext -layout "$pdf" "$shots/run_kept_printed.txt"
grep -m1 "Measured on" "$shots/run_kept_printed.txt" | sed "s/^/$name: pdf: /" || echo "$name: no 'Measured on' line"
grep -c -- "--" "$shots/run_kept_printed.txt" | sed "s/^/$name: pdf lines with --: /"
echo "$name: done"
