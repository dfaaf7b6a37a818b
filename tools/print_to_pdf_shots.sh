#!/usr/bin/env bash
# "Print to file (PDF)" in the running program on a virtual display without
# any printer: File › "Generate route..." opens the route dialog; "&Print"
# shows the report's print dialog, which offers the PDF file and says that
# no system printer is installed; OK asks for the file in a save dialog, and
# the listing printed into it is read back with pdftotext.
#
#   tools/print_to_pdf_shots.sh [path/to/qmx] [screenshot-folder]
#
# Needs xvfb-run, xdotool and poppler-utils; screenshots with tools/x11_shot.py.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
name=print_to_pdf default_shots=""
source "$tools/program_session.sh" "$@"

start_program --page=3
# The start-up ends behind the splash (slow on a busy machine).
sleep 12
keys "$main" alt+f
shot file_menu
xdotool mousemove 85 142 click 1
sleep 1
route="$(wait_window "^Route generation$" 10)" || fail "no route dialog"
keys "$route" alt+p
dialog="$(wait_window "^Print$|Print" 10)" || fail "no print dialog"
sleep 1
shot print_dialog_no_printer
keys "$dialog" Return
save="$(wait_window "^Print to file \(PDF\)$" 10)" || fail "no save dialog for the PDF file"
sleep 1
shot print_to_file_save_dialog
keys "$save" ctrl+a
xdotool type --delay 40 "$work/listing.pdf"
sleep 0.5
keys "$save" Return
sleep 3
[[ -s "$work/listing.pdf" ]] || fail "nothing printed"
echo "print_to_pdf: printed $(pdfinfo "$work/listing.pdf" | grep -E '^Pages' | tr -s ' ')"
pdftotext -layout "$work/listing.pdf" - | tee "${shots:-$work}/printed_listing.txt" | head -20
keys "$route" alt+c
sleep 1
echo "print_to_pdf: OK"
/usr/bin/python3 "$tools/x11_close.py" "$main" || true
sleep 2
kill "$pid" 2>/dev/null || true
