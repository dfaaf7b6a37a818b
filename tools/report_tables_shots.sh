#!/usr/bin/env bash
# The measurement report with its table of measured points in the running
# program on a virtual display, with a PDF printer (QMX_PDF_PRINTER) as the
# only printer: a 3D straightness line (".dt4", written by the Python model
# of the file family) on page 7 and a Union Jack flatness map (".dt5") on
# page 10. File > Print (Ctrl+P) asks the table question (Yes), the print
# dialog's OK prints the report into the PDF, read back with pdftotext: the
# table after the chart pages lists the deviations the page evaluated under
# the straightness table's headings. The straightness line's table page
# (Edit > Measurement table) is photographed beside it and printed alone.
# Last the MPS page with a set read from its files: its result box and its
# greyed File > Export.
#
#   tools/report_tables_shots.sh [path/to/qmx] [screenshot-folder]
#
# Needs xvfb-run, xdotool and poppler-utils; screenshots with tools/x11_shot.py.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
name=report_tables default_shots=shots pdf_printer=1
source "$tools/program_session.sh" "$@"

# Answers the table question Yes and the print dialog OK; the PDF's text.
print_with_table() {
    local label="$1" box dialog
    raise_keys "$main" ctrl+p
    box="$(wait_window "^Warning$" 10)" || { shot "${label}_no_question"; fail "no table question"; }
    shot "${label}_question"
    raise_keys "$box" alt+y
    dialog="$(wait_window "^Print" 20)" || { shot "${label}_no_print_dialog"; fail "no print dialog"; }
    sleep 0.5
    raise_keys "$dialog" Return
    for ((i = 0; i < 150; i++)); do [[ -s "$work/printed.pdf" ]] && break; sleep 0.2; done
    sleep 1
    [[ -s "$work/printed.pdf" ]] || fail "nothing printed"
    cp "$work/printed.pdf" "$shots/${label}_report.pdf"
    local pages
    pages="$(pdfinfo "$work/printed.pdf" | awk '/^Pages/ {print $2}')"
    # The table's first page: the first whose text has the table's title.
    local first=0 p
    for ((p = 1; p <= pages; p++)); do
        pdftotext -f $p -l $p "$work/printed.pdf" - | grep -q "Measurement table" && { first=$p; break; }
    done
    ((first > 0)) || fail "$label: no table in the report"
    echo "report_tables: $label: $pages pages, the table from page $first:"
    pdftotext -layout -f "$first" -l "$pages" "$work/printed.pdf" - | sed -n '1,40p'
    pdftoppm -r 96 -f "$first" -l "$first" -singlefile -png "$work/printed.pdf" "$shots/${label}_report_table_page"
    rm -f "$work/printed.pdf"
}

stop_program() {
    /usr/bin/python3 "$tools/x11_close.py" "$main" || true
    sleep 3
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# A 3D line of 9 stations 50 mm apart: a vertical bow of 12 µm on a slope
# of 2 µm a station, and a side slope with an S (µm as stored).
line="$work/line3d.dt4"
points=""
for i in $(seq 0 8); do
    points+="$(/usr/bin/python3 -c "import math; i=$i; print(f'{50*i},{0.75*i*(8-i)+2*i:.2f},{-1.5*i+3*math.sin(math.pi*i/4):.2f}')") "
done
/usr/bin/python3 "$tools/../tests/modes/run/straightness_dt4.py" write "$line" 3 $points
start_program --page=7 "$line"
sleep 4
shot straightness_page
print_with_table straightness
# Edit > Measurement table: the table page the report's table follows, and
# its own print (File > Print there prints the table alone).
raise_keys "$main" alt+e
sleep 0.5
shot straightness_edit_menu
raise_keys "$main" Down Return
sleep 1.5
shot straightness_table_page
raise_keys "$main" ctrl+p
dialog="$(wait_window "^Print" 20)" || { shot table_no_print_dialog; fail "no print dialog"; }
sleep 0.5
raise_keys "$dialog" Return
for ((i = 0; i < 150; i++)); do [[ -s "$work/printed.pdf" ]] && break; sleep 0.2; done
sleep 1
[[ -s "$work/printed.pdf" ]] || fail "the table page printed nothing"
cp "$work/printed.pdf" "$shots/straightness_table_page.pdf"
echo "report_tables: the table page's print:"
pdftotext -layout "$work/printed.pdf" - | sed -n '1,30p'
rm -f "$work/printed.pdf"
stop_program

# A Union Jack map of eight lines of five stations, each bent its own way
# (deviations in µm as stored).
map="$work/map.dt5"
args=""
for l in $(seq 0 7); do
    for i in $(seq 0 4); do
        args+="$(/usr/bin/python3 -c "l=$l; i=$i; print(f'{l}:{100*i},{(l+1)*0.8*i*(4-i)+l*i:.2f},0')") "
    done
done
/usr/bin/python3 "$tools/../tests/modes/run/flatness_files.py" write "$map" "methode: 0; axis number (h/v): 3 / 3" $args
start_program --page=10 "$map"
sleep 4
shot flatness_page
print_with_table flatness
stop_program
# An MPS set of three axes (positioning files of the three-axis variant,
# written by the Python oracle of the positioning files, and the list file):
# the result box holds the result of the set shown, and File > Export is
# greyed (the set has no text export).
set_base="$work/set"
for a in 1 2 3; do
    /usr/bin/python3 -c "
for c in range(2):
    for i in range(4):
        for l in range(3):
            print(c, l, 100*i, $a*0.001*i*(l+1) + 0.0002*c, -0.0005*i)" |
        /usr/bin/python3 "$tools/../tests/modes/run/positioning_file_oracle.py" write "${set_base}_os$a.dt2" 1
done
printf '%s\r\n' "${set_base}_os1.dt2" "${set_base}_os2.dt2" "${set_base}_os3.dt2" > "$set_base.dt9"
start_program --page=14
sleep 4
shot mps_page_empty
# File > Open: the set's list file.
raise_keys "$main" ctrl+o
sleep 1.5
shot mps_open_dialog
xdotool type --delay 20 "$set_base.dt9"
send_keys Return
sleep 4
shot mps_page
# The set opened again: one result, not a second under the first.
raise_keys "$main" ctrl+o
sleep 1.5
xdotool type --delay 20 "$set_base.dt9"
send_keys Return
sleep 4
shot mps_page_opened_again
raise_keys "$main" alt+f
sleep 0.7
shot mps_file_menu
raise_keys "$main" Escape
stop_program
echo "report_tables: OK"
