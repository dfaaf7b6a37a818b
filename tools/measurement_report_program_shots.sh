#!/usr/bin/env bash
# The measurement report in the running program on a virtual display whose
# density is chosen (Xvfb's -dpi), with a PDF printer (QMX_PDF_PRINTER) as
# the only printer. Page 8 (the straightness 3D chart) shows a 3D ".dt4"
# line written by the Python model of the file family; "Pre&view" asks the
# table question (No) and shows the joined report in the standard preview
# window: title, protocol and the turned chart page, paged through with
# Page Down. "&Print" asks again (No), the print dialog's OK prints the
# three pages into the PDF, checked with pdfinfo and pdftotext; its third
# page is rastered (pdftoppm) beside the screenshots. Then the main menu's
# velocity page: its "&Podgląd" previews the velocity report (no question).
#
#   tools/measurement_report_program_shots.sh [path/to/qmx] [screenshot-folder] [dpi]
#
# Needs xvfb-run, xdotool and poppler-utils; screenshots with tools/x11_shot.py.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
name=measurement_report default_shots=shots pdf_printer=1
# "default": the virtual display's own density. Qt takes the logical
# density from Xft.dpi when set: QT_FONT_DPI forces one as a desktop would.
if [[ "${1:-}" == "--inner" ]]; then dpi="${4:-96}"; else dpi="${3:-96}"; fi
[[ "$dpi" == "default" ]] || xvfb_options="-dpi $dpi"
shot_prefix="dpi${dpi}_"
source "$tools/program_session.sh" "$@"

# A 3D line of 11 stations 100 mm apart: a vertical bow of 8 µm and a side
# S of ±3 µm (position, vertical and horizontal deviation in µm as stored).
line="$work/line3d.dt4"
points=""
for i in $(seq 0 10); do
    points+="$(/usr/bin/python3 -c "import math; i=$i; print(f'{100*i},{0.32*i*(10-i):.2f},{3*math.sin(math.pi*i/5):.2f}')") "
done
/usr/bin/python3 "$tools/../tests/modes/run/straightness_dt4.py" write "$line" 3 $points

# The table question: No.
answer_no() {
    local box
    box="$(wait_window "^QMX50_3D$" 10)" || { xdotool search --onlyvisible --name . getwindowname %@ >&2 || true; shot no_question; fail "no table question"; }
    shot "$1"
    raise_keys "$box" alt+n
}

start_program --page=8 "$line"
sleep 4
shot page8

# The page's buttons (screen coordinates of the main window at 1000 x 700).
click() {
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    xdotool mousemove "$1" "$2" click 1
    sleep 1
}
# Preview: the joined report paged through.
# Preview and Print: where they are at 96 pixels per inch, or scaled by 1.5
# (QT_FONT_DPI=144 with high-density scaling).
if [[ "${QT_FONT_DPI:-96}" == 144 && "${QT_ENABLE_HIGHDPI_SCALING:-1}" != 0 ]]; then previewxy=(87 838) printxy=(242 838); else previewxy=(59 655) printxy=(161 655); fi
click "${previewxy[@]}"
answer_no page8_question
preview="$(wait_window "Report Preview" 20)" || fail "no preview"
xdotool windowmove "$preview" 0 0 windowsize "$preview" 900 1000 2>/dev/null || true
sleep 2
shot page8_preview_1
raise_keys "$preview" Next
sleep 1
shot page8_preview_2
raise_keys "$preview" Next
sleep 1
shot page8_preview_3
/usr/bin/python3 "$tools/x11_close.py" "$preview"
sleep 1.5

# Print: the print dialog's OK writes the PDF.
click "${printxy[@]}"
answer_no page8_print_question
dialog="$(wait_window "^Print" 20)" || fail "no print dialog"
sleep 0.5
shot page8_print_dialog
raise_keys "$dialog" Return
for ((i = 0; i < 100; i++)); do [[ -s "$work/printed.pdf" ]] && break; sleep 0.2; done
sleep 1
[[ -s "$work/printed.pdf" ]] || fail "nothing printed"
cp "$work/printed.pdf" "$shots/${shot_prefix}page8_printed.pdf"
echo "measurement_report: printed $(pdfinfo "$work/printed.pdf" | grep -E '^Pages|^Page size' | tr -s ' ' | tr '\n' ';')"
for p in 1 2 3; do
    echo "measurement_report: page $p text: $(pdftotext -layout -f $p -l $p "$work/printed.pdf" - | tr -s ' \n' ' ' | cut -c1-300)"
done
pdftoppm -r 96 -f 3 -l 3 -singlefile -png "$work/printed.pdf" "$shots/${shot_prefix}page8_printed_p3"
echo "measurement_report: page 3 rastered to $shots/dpi${dpi}_page8_printed_p3.png"

/usr/bin/python3 "$tools/x11_close.py" "$main" || true
sleep 3
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true

# The velocity page (6) with a ".dt3" run of 51 samples written by the
# Python model of its files: "&Podgląd" previews without the table question.
run="$work/run.dt3"
/usr/bin/python3 "$tools/../tests/modes/run/velocity_files.py" write "$run" \
    $(/usr/bin/python3 -c "import math; print(' '.join(f'{100+20*math.sin(i/8):.3f}' for i in range(51)))")
start_program --page=6 "$run"
sleep 4
shot velocity_page
# "&Podgląd" where it is at 96 pixels per inch.
click 226 550
if preview="$(wait_window "Report Preview" 20)"; then
    xdotool windowmove "$preview" 0 0 windowsize "$preview" 900 1000 2>/dev/null || true
    sleep 2
    shot velocity_preview_1
    raise_keys "$preview" Next Next
    sleep 1
    shot velocity_preview_3
    /usr/bin/python3 "$tools/x11_close.py" "$preview"
    sleep 1
else
    shot velocity_no_preview
    fail "no velocity preview"
fi
/usr/bin/python3 "$tools/x11_close.py" "$main" || true
sleep 3
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
echo "measurement_report: OK"
