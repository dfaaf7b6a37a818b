#!/usr/bin/env bash
# The report forms in the running program on a virtual display, with a PDF
# printer (QMX_PDF_PRINTER) as the only printer: File › "Generate route..."
# opens the route dialog; "&Print" shows the print dialog, whose OK prints
# the listing into the PDF; "Pre&view" shows the listing in the standard
# preview window. File › "Compensation table..." likewise previews the
# compensation table.
#
#   tools/report_forms_program_shots.sh [path/to/qmx] [screenshot-folder]
#
# Needs xvfb-run, xdotool and pdfinfo; screenshots with tools/x11_shot.py.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
name=report_forms_program default_shots="" pdf_printer=1
source "$tools/program_session.sh" "$@"

# The main window is used below, not the simulator's over it.
start_program --page=3
sleep 2
echo "report_forms_program: main window \"$(xdotool getwindowname "$main")\""
shot main_window
keys "$main" alt+f
shot file_menu
# "Generate route..." (screen coordinates of the open menu).
xdotool mousemove 85 142 click 1
sleep 1
route="$(wait_window "^Route generation$" 10)" || fail "no route dialog"
shot route_dialog
keys "$route" alt+p
dialog="$(wait_window "^Print$|Print" 10)" || fail "no print dialog"
echo "report_forms_program: print dialog \"$(xdotool getwindowname "$dialog")\""
shot route_print_dialog
keys "$dialog" Return
sleep 2
[[ -s "$work/printed.pdf" ]] || fail "nothing printed"
echo "report_forms_program: printed $(pdfinfo "$work/printed.pdf" | grep -E '^Pages|^Page size' | tr -s ' ' | tr '\n' ';')"
pdftotext -layout "$work/printed.pdf" - | head -12
keys "$route" alt+v
preview="$(wait_window "Report Preview" 10)" || fail "no preview"
sleep 1.5
shot route_preview
/usr/bin/python3 "$tools/x11_close.py" "$preview"
sleep 1
keys "$route" alt+c
sleep 1
echo "report_forms_program: OK"
/usr/bin/python3 "$tools/x11_close.py" "$main" || true
sleep 2
kill "$pid" 2>/dev/null || true
