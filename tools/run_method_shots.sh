#!/usr/bin/env bash
# A run is evaluated by the method it was measured with, on a virtual display
# against the head emulator, in English, printed into a PDF file
# (QMX_PDF_PRINTER as the only printer) and read back with pdftotext:
#   1. a short linear run stopped and saved (run.dt2: the header the files
#      below take);
#   2. Edit › Configuration › Positioning: "Pilgrim step 1", Yes, Apply (the
#      target list that comes up inside the Apply applied as it stands);
#   3. a linear file of two complete cycles and a third stopped on its way
#      back (six targets 10 mm apart, values differing per target and cycle)
#      opened, reported and printed: every printed figure is the two complete
#      cycles', target by target, worked out by hand beside the print
#      (tests/evaluation/iso230_oracle.py), and the print says the run was
#      evaluated as a linear one;
#   4. a one-way linear file of three cycles, the same: its forward figures;
#   5. the first file opened again, saved and printed; then the method in
#      force changed over it on the report page ("Pilgrim step, effective")
#      and on the table page ("Pilgrim step, standard"): after each the run
#      is saved again and, from the report page, printed: the files are the
#      same bytes (sha256) and the print's results column (the line on how
#      the run was evaluated and every figure) the same words.
# The status bar ("Method: Linear", the run's own) is painted, not on the
# accessibility bus: it is read from the screenshots. Each PDF and its text
# are kept beside the screenshots (rm_*.png, rm_*.pdf, rm_*.txt; the results
# column alone in rm_*_column.txt).
#
#   tools/run_method_shots.sh [build-folder] [screenshot-folder]
#
# Needs xvfb-run, xdotool, poppler-utils, python3 with numpy and the
# accessibility bus (at-spi2-core, dbus-x11, python3-gi, gir1.2-atspi-2.0).
# Takes about four minutes: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=run_method default_shots=run_method_shots build_folder=1 a11y=1 pdf_printer=1 chart_pictures=1
xvfb_options="-dpi 96" shot_prefix=rm_
settings='Positioning_Cycles_Number=3\nStop_Every_Cycle=1\nPositioning_One_Way_Measurement=0\nPositioning_Method=0\n'
source "$tools/program_session.sh" "$@"

# The cycles of a linear file (JSON as read_points prints them; a
# positioning file holds its deviations in µm): six targets, the readings
# differing per target and cycle; the third cycle of "stopped_back" holds
# the backward values of its last two targets only, "one_way" none.
linear_cycles() {
    /usr/bin/python3 - "$@" <<'EOF'
import json, sys
kind = sys.argv[1]
def fwd(c, j): return (0.8 * j - 0.09 * j * j + 1.3 * c + 0.37 * ((c * 7 + j * 3) % 5))
def bwd(c, j): return fwd(c, j) - (2.5 - 0.4 * j + 0.61 * ((c * 5 + j * 2) % 3))
cycles = []
for c in range(3):
    cycle = []
    for j in range(6):
        if kind == "one_way": back = None
        elif kind == "stopped_back" and c == 2 and j < 4: back = None
        else: back = bwd(c, j)
        cycle.append([10.0 * j, fwd(c, j), back])
    cycles.append(cycle)
print(json.dumps(cycles))
EOF
}
# The figures of the cycles holding every backward value (all of them for a
# one-way file: its forward figures), µm with one decimal, one "name value"
# a line in the protocol's order: accuracy, repeatability, reversal (mean,
# max.), positional deviation; each forward, reverse, both.
by_hand() {
    /usr/bin/python3 - "$tools/../tests/evaluation" "$1" <<'EOF'
import json, sys
sys.path.insert(0, sys.argv[1])
from iso230_oracle import figures
cycles = json.loads(sys.argv[2])
one_way = all(p[2] is None for c in cycles for p in c)
full = [c for c in cycles if one_way or all(p[2] is not None for p in c)]
fwd = [[p[1] for p in c] for c in full]
bwd = fwd if one_way else [[p[2] for p in c] for c in full]
f = figures(fwd, bwd, 3.0)
keys = ("A_fwd", "R_fwd", "E_fwd") if one_way else (
    "A_fwd", "A_bwd", "A", "R_fwd", "R_bwd", "R", "B_mean", "B", "E_fwd", "E_bwd", "E")
for key in keys:
    print(f"{key} {f[key]:.1f}")
EOF
}
# The words of a printed protocol's results column (left of "MEASURING
# CONDITIONS", from "RESULTS" down to "Notes:"), line by line, on one line.
results_column() {
    /usr/bin/python3 - "$1" <<'EOF'
import html, re, subprocess, sys
out = subprocess.run(["pdftotext", "-bbox", sys.argv[1], "-"], capture_output=True, text=True, check=True).stdout
word = re.compile(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">(.*?)</word>')
for page in out.split("<page ")[1:]:
    words = [(float(a), float(b), float(c), html.unescape(t)) for a, b, c, t in word.findall(page)]
    heading = [w for w in words if w[3] == "MEASURING"]
    results = [w for w in words if w[3] == "RESULTS"]
    notes = [w for w in words if w[3] == "Notes:"]
    if not heading or not results or not notes:
        continue
    border, top, bottom = heading[0][0], results[0][1], notes[0][1]
    column = sorted((w for w in words if w[2] < border and top < w[1] < bottom), key=lambda w: (round(w[1]), w[0]))
    print(" ".join(w[3] for w in column))
    break
EOF
}
# The figures in µm of a text, in its order, on one line.
printed_figures() { grep -oE -- '-?[0-9]+\.[0-9]+ µm' <<<"$1" | sed 's/ µm//' | tr '\n' ' ' | sed 's/ $//'; }
# File > Print into the PDF printer: the PDF and its text kept as rm_$1.*;
# sets column (the results column's words) and figures (its figures).
print_now() {
    local what="$1" dialog i
    rm -f "$work/printed.pdf"
    menu "File" "Print..." 0.5
    machine_data_question
    machine_data_question
    dialog="$(wait_window "^Print" 30)" || fail "no print dialog for $what"
    wait_text "OK" 10 || true
    raise_keys "$dialog" Return
    # Written whole when it ends in its end-of-file mark.
    for ((i = 0; i < 300; i++)); do
        tail -c 32 "$work/printed.pdf" 2>/dev/null | grep -q '%%EOF' && break
        sleep 0.2
    done
    tail -c 32 "$work/printed.pdf" 2>/dev/null | grep -q '%%EOF' || fail "nothing printed for $what"
    cp "$work/printed.pdf" "$shots/rm_$what.pdf"
    pdftotext -layout "$work/printed.pdf" "$shots/rm_$what.txt"
    column="$(results_column "$work/printed.pdf")"
    [[ -n "$column" ]] || fail "$what: no results column in the print"
    echo "$column" >"$shots/rm_${what}_column.txt"
    figures="$(printed_figures "$column")"
    echo "$name: $what printed figures: $figures"
}
# Whether the results column last printed says the run was evaluated as a
# linear one.
says_linear() {
    local linear
    linear="$(en InfoOcenaLiniowa Strings)"
    [[ -n "$linear" ]] || fail "no text InfoOcenaLiniowa in the language file"
    grep -qF -- "$linear" <<<"$column"
}
# File > Save as into $1 (the machine data left out); prints its sha256.
save_as() {
    local i
    rm -f "$1"
    menu "File" "Save as"
    machine_data_question
    machine_data_if_asked
    file_dialog_enter "^Positioning files" "$1" >&2
    machine_data_if_asked
    for ((i = 0; i < 100; i++)); do [[ -s "$1" ]] && break; sleep 0.2; done
    [[ -s "$1" ]] || fail "nothing saved into $1"
    sha256sum "$1" | cut -d' ' -f1
}
# A method button of the configuration dialog ($conf) at ($2, $3) clicked.
# Over a run held the question "holds measured data... change anyway?"
# comes: photographed ($1_question) and answered $4 (Yes by default). On
# Yes the method picture the choice shows is waited for, photographed ($1)
# and closed; on No the dialog shows the method as it was ($1).
choose_method() {
    local i picture="" answer="${4:-Yes}" asked_method=0
    wait_text "Measuring method" 20 || fail "no positioning tab in the configuration dialog"
    click_in "$conf" "$2" "$3"
    for ((i = 0; i < 60; i++)); do
        if find_at "push button" "Yes" >/dev/null 2>&1; then
            snap "$1_question"
            press "push button" "$answer" 0.5
            asked_method=1
            if [[ "$answer" == No ]]; then
                wait_gone "^Warning$" 10 || fail "the method's question stays"
                shot "$1"
                return 0
            fi
        fi
        picture="$(method_picture "$conf")" && break
        sleep 0.5
    done
    [[ -n "$picture" ]] || fail "no method picture after the method's button"
    [[ "$answer" == Yes ]] || fail "no question on the method over the run held"
    shot "$1"
    /usr/bin/python3 "$tools/x11_close.py" "$picture" || true
    wait_gone "id:$picture" 20 || fail "the method picture stays"
}
# The configuration dialog's Apply. A list method over the generated
# targets turns the menu's "Targets from list" on, whose target list dialog
# comes up inside the Apply: its own Apply takes the list as it stands. The
# held run's save question, when it comes, is photographed ($1question) and
# cancelled, and counted in "asked"; a dialog left open then is cancelled.
# Done when the windows have gone.
asked=0
apply_configuration() {
    local at i
    at="$(seek find "Configuration" "push button" "Apply")" || fail "no Apply in the configuration dialog"
    xdotool mousemove $at click 1
    for ((i = 0; i < 300; i++)); do
        shown "^Configuration$" || return 0
        if shown "^Information$|^Warning$|^Question$|^Attention$|^Caution$"; then
            if wait_text "$(en InfoPomNieZap Strings)" 2; then
                cancel_question "${1:-}save_question"
                echo "$name: ${1:-}: the save question came after the configuration's Apply: Cancel"
                asked=$((asked + 1))
                if ! wait_gone "^Configuration$" 10; then
                    at="$(seek find "Configuration" "push button" "Cancel")" || fail "no Cancel in the configuration dialog"
                    xdotool mousemove $at click 1
                fi
            elif at="$(find_at "push button" "OK")"; then
                # The report page evaluating its run again asks as it does on entry.
                snap "${1:-}report_question"
                xdotool mousemove $at click 1
                sleep 1
            fi
        fi
        if shown "^Target points$"; then
            wait_text "Delete all" 20 || fail "the target list shows no buttons"
            snap "${1:-}target_list"
            at="$(seek find "Target points" "push button" "Apply")" || fail "no Apply in the target list"
            [[ "$(seek state "Target points" "push button" "Apply")" == enabled ]] ||
                fail "the target list's Apply is disabled (an empty list)"
            xdotool mousemove $at click 1
            wait_gone "^Target points$" 20 || fail "the target list stays open after its Apply"
        fi
        sleep 0.1
    done
    fail "the configuration dialog stays open after its Apply"
}
# Edit > Configuration, the method button at ($2, $3) answered $4, Apply
# (screenshots $1*).
change_method() {
    menu "Edit" "Configuration..." 2
    conf="$(wait_window "^Configuration" 10)" || fail "no configuration dialog"
    choose_method "$1" "$2" "$3" "${4:-Yes}"
    apply_configuration "$1_"
}
# The report page from the browser (the standard's question, when it comes,
# answered OK), until its Parameters button shows; screenshot $1.
report_shot() {
    local at i
    press "push button" "Report" 1
    for ((i = 0; i < 40; i++)); do
        find_at "push button" "Parameters" >/dev/null 2>&1 && break
        if at="$(find_at "push button" "OK")"; then xdotool mousemove $at click 1; fi
        sleep 0.5
    done
    wait_button "Parameters" 10 || fail "no report page"
    sleep 1
    snap "$1"
}

# 1. A short linear run, saved: the header of the files below.
start_emulator --motion 6 3 "$work/go" --dwell 2500 --cycle-pause 30000
start_program
wait_button "Positioning" 30 || fail "no menu page"
xdotool windowactivate --sync "$main" 2>/dev/null || true
press "push button" "Positioning" 1
wait_button "Start" 20 || fail "no positioning page"
press "push button" "Start" 3
touch "$work/go"
sleep 10
press "push button" "Stop" 3
wait_button "Next" 15 || fail "no Next after Stop"
# The run not saved yet: on its report page, "Pilgrim step, standard", Yes,
# Apply: either its save question comes (Cancel keeps the run and the method
# as they were) or the run stays as it was, evaluated as it was measured.
report_shot 00_unsaved_report
change_method 00_unsaved_method "${METHOD_X:-112}" "${METHOD3_Y:-146}"
wait_button "Parameters" 10 || fail "the unsaved run's report page has gone after the method's change"
snap 00_unsaved_kept
((asked == 1)) && echo "$name: unsaved run: the save question came first" ||
    echo "$name: unsaved run: kept on its report page (no save question)"
save_as "$work/run.dt2" >/dev/null
read_points "$work/run.dt2" >"$shots/rm_run_points.json"

# 2. Pilgrim step 1 for the next run, the run saved: from its browser.
change_method 01_pilgrim_chosen "${METHOD_X:-112}" "${METHOD_Y:-96}"
# The run saved: nothing to ask, the page starts afresh.
machine_data_question
wait_button "Start" 20 || fail "no fresh positioning page after the method's change"
snap 02_pilgrim_applied

# 3. and 4. Linear files opened and reported under pilgrim step 1.
for kind in stopped_back one_way; do
    cycles="$(linear_cycles "$kind")"
    echo "$cycles" >"$shots/rm_${kind}_points.json"
    write_points "$work/run.dt2" "$work/$kind.dt2" "$cycles"
    by_hand "$cycles" | tee "$shots/rm_${kind}_by_hand.txt"
    hand="$(cut -d' ' -f2 "$shots/rm_${kind}_by_hand.txt" | tr '\n' ' ' | sed 's/ $//')"
    menu "File" "Open"
    file_dialog_enter "^Positioning files" "$work/$kind.dt2"
    # A file read shows its cycles as the run's browser does.
    wait_button "Report" 20 || fail "$kind: no browser of the file's cycles"
    snap "03_${kind}_opened"
    report_shot "04_${kind}_report"
    print_now "05_${kind}_print"
    says_linear && echo "$name: $kind: the print says it was evaluated as a linear run" ||
        fail "$kind: the print says nothing of the method the run was evaluated by"
    [[ "$figures" == "$hand" ]] && echo "$name: $kind: the printed figures are the file's own" ||
        fail "$kind: printed $figures, by hand $hand"
    press "push button" "Back" 1
    wait_button "Menu" 10 || fail "no browser after Back"
    press "push button" "Menu" 1
    machine_data_question
    wait_button "Positioning" 20 || fail "no menu page"
    press "push button" "Positioning" 1
    wait_button "Start" 20 || fail "no positioning page"
done

# 5. The method in force changed over the held run (a file, saved) on its
# report and table pages. Its question answered No, Apply: the run, its
# file and its print stay as they were. Answered Yes: the page starts
# afresh (nothing unsaved to ask about). A save ends in the browser on the
# first cycle, as a file read does: the report page is entered again after.
open_held() {
    menu "File" "Open"
    file_dialog_enter "^Positioning files" "$work/stopped_back.dt2"
    wait_button "Report" 20 || fail "no browser of the file's cycles"
}
open_held
report_shot 06_held_report
before="$(save_as "$work/held_0.dt2")"
echo "$name: the held run saved before the change: $before"
report_shot 07_held_report_saved
print_now 07_held_print
printed_before="$column"
says_linear || fail "the held run's print says nothing of the method it was evaluated by"
# The run saved again into $2: the same bytes as before the change.
same_file() {
    local sha
    sha="$(save_as "$2")"
    [[ "$sha" == "$before" ]] && echo "$name: $1: saved the same bytes ($sha)" ||
        fail "$1: the run saved after the change differs ($sha, before $before)"
}
same_print() {
    [[ "$column" == "$printed_before" ]] && echo "$name: $1: the same results column printed" ||
        fail "$1: the results column printed differs: $column"
}
# The measuring page afresh: its Menu button, no browser, report or table
# buttons (Start shows only while the head is linked).
fresh_page() {
    local i
    for ((i = 0; i < 40; i++)); do
        if find_at "push button" "Menu" >/dev/null 2>&1 && ! find_at "push button" "Parameters" >/dev/null 2>&1 &&
            ! find_at "push button" "Report" >/dev/null 2>&1 && ! find_at "push button" "Preview" >/dev/null 2>&1; then
            snap "$2"
            echo "$name: $1: the saved run left for a fresh page"
            return 0
        fi
        sleep 0.5
    done
    fail "$1: neither the run kept nor a fresh page"
}
wait_gone_button() {
    local i
    for ((i = 0; i < 40; i++)); do find_at "push button" "$1" >/dev/null 2>&1 || return 0; sleep 0.5; done
    return 1
}
asked=0
# On the report page: "Pilgrim step, effective", No, Apply.
wait_button "Parameters" 10 || fail "not on the report page"
change_method 08_report_no "${METHOD_X:-112}" "${METHOD2_Y:-121}" No
wait_button "Parameters" 20 || fail "the report page has gone after Apply"
snap 09_report_kept
print_now 10_report_kept_print
same_print "report page, No"
same_file "report page, No" "$work/held_1.dt2"
# On the table page: "Pilgrim step, standard", No, Apply.
report_shot 11_report_again
menu "Edit" "Measurement table" 1
wait_gone_button "Parameters" || fail "no table page"
wait_text "No." 10 || true
snap 12_table
change_method 13_table_no "${METHOD_X:-112}" "${METHOD3_Y:-146}" No
wait_text "No." 10 || true
snap 14_table_kept
same_file "table page, No" "$work/held_2.dt2"
report_shot 15_report_after_table
print_now 16_table_kept_print
same_print "table page, No"
# The same answered Yes: on the report page, then (the file opened again)
# on the table page.
change_method 17_report_yes "${METHOD_X:-112}" "${METHOD2_Y:-121}" Yes
fresh_page "report page, Yes" 18_report_yes_after
open_held
report_shot 19_held_again
menu "Edit" "Measurement table" 1
wait_gone_button "Parameters" || fail "no table page"
wait_text "No." 10 || true
snap 20_table_again
change_method 21_table_yes "${METHOD_X:-112}" "${METHOD3_Y:-146}" Yes
fresh_page "table page, Yes" 22_table_yes_after
((asked == 0)) && echo "$name: no save question over the saved run" ||
    fail "a save question over the saved run ($asked)"

echo quit >&7
/usr/bin/python3 "$tools/x11_close.py" "$main" || true
sleep 2
echo "$name: done"
