#!/usr/bin/env bash
# A three-axis positioning run's reports in the running program, on a
# virtual display against the head emulator, in Polish, with a PDF printer
# (QMX_PDF_PRINTER) as the only printer. The emulator's machine visits
# TARGETS targets 2 mm apart forward and back, CYCLES times, resting long
# enough at each for the acceptance and the side axes' averaging (DWELL ms),
# as long at the overrun beyond the last target (taken as a point, then
# dropped when the axis turns back, as with generated targets),
# and 10 s before each later cycle, while "&Następny" starts it (the run
# stops after each cycle). The page is entered from the menu page
# ("Pozycjonowanie"), which applies the configured cycles; its 1D/3D list
# shows "3D" (set to it when it does not). Then:
#   the report page ("&Raport"): its three charts; "Pa&rametry" shows the
#   report chart series dialog, "&Anuluj"; the chart's pop-up "&Parametry
#   wyświetlania..." shows it again, "&Zastosuj"; "&Podgląd" asks for the table
#   (Yes) and shows the joined report (title, protocol, turned chart per
#   axis, table pages) in the standard preview, paged through; "&Drukuj"
#   asks again (Yes) and the print dialog's OK prints it into the PDF;
#   the table page (Edycja › "Tabela pomiarów"): "&Podgląd" shows the
#   three-axis table in the standard preview, paged through, and "&Drukuj"
#   prints it through the print dialog.
# Each PDF is checked with pdfinfo and pdftotext ("k / N" labels) and kept
# beside the screenshots (prs_*.png).
#
#   tools/positioning_report_program_shots.sh [build-folder] [screenshot-folder]
#   TARGETS=6 CYCLES=1 DWELL=8000 tools/positioning_report_program_shots.sh ...
#
# The machine keeps its own time and does not wait for the program: on a
# loaded computer the overrun can stay a point and the run then waits for a
# last visit that never comes ("cycle 1 did not end"); run it again.
#
# Needs xvfb-run, xdotool, poppler-utils and the accessibility bus
# (at-spi2-core, dbus-x11, python3-gi, gir1.2-atspi-2.0). Takes about four
# minutes: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

targets="${TARGETS:-6}"
cycles="${CYCLES:-1}"
dwell="${DWELL:-8000}"
name=positioning_report default_shots=positioning_report_shots build_folder=1 a11y=1 pdf_printer=1 chart_pictures=1
xvfb_options="-dpi 96" shot_prefix=prs_ language=pl
settings="Positioning_Straighness=1\nPositioning_Cycles_Number=$cycles\nFirm_name=Zakład Testowy\nOperator_name=Jan Kowalski\nStop_Every_Cycle=1\n"
source "$tools/program_session.sh" "$@"

lng="$program/Languages/Qmx50_3D_Polski.lng"
pl() {
    awk -F= -v s="[${2:-MainForm}]" -v k="$1" '$0 == s {f = 1; next} /^\[/ {f = 0}
        f && $1 == k {sub(/^[^=]*=/, ""); sub(/\r$/, ""); print; exit}' "$lng"
}

# The table question ("ExtRaport", caption "QMX50_3D"): Yes.
answer_yes() {
    local box
    box="$(wait_window "^QMX50_3D$" 15)" || fail "no table question"
    shot "$1"
    raise_keys "$box" Return
}
# The standard preview: moved to the corner, each page shot, Next between them.
page_through() {
    local what="$1" count="$2" preview k
    preview="$(wait_window "Report Preview|Podgląd" 60)" || fail "no preview for $what"
    xdotool windowmove "$preview" 0 0 windowsize "$preview" 900 1000 2>/dev/null || true
    sleep 2
    for ((k = 1; k <= count; k++)); do
        shot "${what}_$k"
        ((k < count)) && raise_keys "$preview" Next && sleep 1
    done
    /usr/bin/python3 "$tools/x11_close.py" "$preview"
    sleep 1.5
}
# The print dialog's OK; the PDF checked and kept as $1.pdf.
print_through_dialog() {
    local what="$1" dialog i
    rm -f "$work/printed.pdf"
    dialog="$(wait_window "^Print|^Drukuj" 30)" || fail "no print dialog for $what"
    sleep 0.5
    shot "${what}_print_dialog"
    raise_keys "$dialog" Return
    for ((i = 0; i < 150; i++)); do [[ -s "$work/printed.pdf" ]] && break; sleep 0.2; done
    sleep 2
    [[ -s "$work/printed.pdf" ]] || fail "nothing printed for $what"
    cp "$work/printed.pdf" "$shots/prs_$what.pdf"
    echo "$name: $what printed: $(pdfinfo "$work/printed.pdf" | grep -E '^Pages|^Page size' | tr -s ' ' | tr '\n' ';')"
    local pages
    pages="$(pdfinfo "$work/printed.pdf" | sed -n 's/^Pages: *//p')"
    for ((i = 1; i <= pages; i++)); do
        echo "$name: $what page $i: $(pdftotext -layout -f $i -l $i "$work/printed.pdf" - | tr -s ' \n' ' ' | cut -c1-400)"
    done
}

# The head emulator's machine waits for "go".
start_emulator --motion "$targets" "$cycles" "$work/go" --dwell "$dwell" --cycle-pause 10000 --lead-hold "$dwell"
start_program
sleep 8
xdotool windowactivate --sync "$main" 2>/dev/null || true
shot 00_menu
press "push button" "$(pl MenuPozycjonowanieBitBtn.caption)" 4
shot 01_page
# Three axes: the page's 1D/3D list shows "3D", the settings' choice.
three_axes 01b_three_axes
press "push button" "$(pl InfoStartBut Strings)" 3
touch "$work/go"

# The run: each cycle's end shows the cycle buttons; "&Następny" starts the
# next cycle while the machine makes its approach to the first target.
next="$(pl PozycjonowanieCyklNastepnyButton.caption)"
report="$(pl PozycjonowanieRaportPrzegladanieButton.caption)"
for ((c = 1; c <= cycles; c++)); do
    for ((i = 0; i < 300; i++)); do
        find_at "push button" "$next" >/dev/null 2>&1 && break
        if ((i == 40)); then shot "02_cycle_${c}_running"; fi
        sleep 0.5
    done
    find_at "push button" "$next" >/dev/null 2>&1 || fail "cycle $c did not end"
    shot "02_cycle_${c}_ended"
    ((c < cycles)) && press "push button" "$next" 1
done
sleep 1
shot 03_run_ended
press "push button" "$report" 3
# Fewer than two cycles: the evaluation is asked for; OK evaluates.
if at="$(find_at "push button" "OK")"; then
    shot 03b_evaluation_question
    xdotool mousemove $at click 1
    sleep 3
fi
# The browsing buttons' "&Raport" leads on to the report buttons.
if ! find_at "push button" "$(pl PozycjonowanieRaportPodgladButton.caption)" >/dev/null 2>&1; then
    shot 04a_browsing
    press "push button" "$report" 3
fi
shot 04_report_page
/usr/bin/python3 "$tools/shown_texts.py" texts "$pid" >"$shots/prs_04_report_page.txt" 2>&1 || true
# The side axes' charts ("Y" and "Z"), then the first tab again.
first="$(sed -n 's/^page tab: //p' "$shots/prs_04_report_page.txt" | head -n1)"
press "page tab" "Y" 1.5
shot 05_report_tab_y
press "page tab" "Z" 1.5
shot 05_report_tab_z
press "page tab" "$first" 1.5

# The series dialog from "Pa&rametry": shown, then Cancel.
press "push button" "$(pl PozycjonowanieRaportParametryButton.caption)" 1.5
dialog="$(wait_window "$(pl WykresPozycjonowanieRaportParametryForm.caption WykresPozycjonowanieRaportParametryForm)|Parametry wykresu" 10)" ||
    fail "no series dialog from the button"
shot 06_series_dialog_button
/usr/bin/python3 "$tools/shown_texts.py" texts "$pid" >"$shots/prs_06_series_dialog_button.txt" 2>&1 || true
press "push button" "$(pl AnulujButton.caption WykresPozycjonowanieRaportParametryForm)" 1.5
for ((i = 0; i < 50; i++)); do xdotool search --onlyvisible --name "Parametry wykresu" >/dev/null 2>&1 || break; sleep 0.2; done
xdotool search --onlyvisible --name "Parametry wykresu" >/dev/null 2>&1 && fail "the series dialog stayed after Cancel"
# ... and from the report chart's pop-up menu: shown, then Apply.
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + 300)) $((Y + 330)) click 3
sleep 1
shot 07_chart_menu
if at="$(find_at "menu item" "$(pl PozycjonowanieRaportParametryMenuItem.caption)")"; then
    xdotool mousemove $at click 1
else
    xdotool key p
fi
dialog="$(wait_window "Parametry wykresu|$(pl WykresPozycjonowanieRaportParametryForm.caption WykresPozycjonowanieRaportParametryForm)" 10)" ||
    fail "no series dialog from the menu"
sleep 0.5
shot 08_series_dialog_menu
press "push button" "$(pl ZastosujButton.caption WykresPozycjonowanieRaportParametryForm)" 1.5
shot 09_after_series_dialog

# "&Podgląd": the table question (Yes), the joined report paged through.
press "push button" "$(pl PozycjonowanieRaportPodgladButton.caption)" 0.5
answer_yes 10_report_question
page_through 11_report_preview "${REPORT_PAGES:-10}"
# "&Drukuj": the question again (Yes), then the print dialog.
press "push button" "$(pl PozycjonowanieRaportDrukujButton.caption)" 0.5
answer_yes 12_report_print_question
print_through_dialog 13_report
pdftoppm -r 50 -png "$work/printed.pdf" "$shots/prs_13_report_pdf"

# The table page: Edycja › "Tabela pomiarów".
press "menu item" "$(pl EdycjaMenuItem.caption)" 1
press "menu item" "$(pl TabelaPomiarowMenuItem.caption)" 2
shot 14_table_page
press "push button" "$(pl PozycjonowanieTabelaPodgladButton.caption)" 0.5
page_through 15_table_preview "${TABLE_PAGES:-3}"
press "push button" "$(pl PozycjonowanieTabelaDrukujButton.caption)" 0.5
print_through_dialog 16_table
pdftoppm -r 50 -png "$work/printed.pdf" "$shots/prs_16_table_pdf"

echo quit >&7
/usr/bin/python3 "$tools/x11_close.py" "$main" || true
sleep 2
cat "$work/emu.err"
echo "positioning_report: done"
