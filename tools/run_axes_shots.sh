#!/usr/bin/env bash
# How many axes a positioning run measured stays the run's, shown on a
# virtual display against the head emulator, in English. AXES_RUN=3D (the
# default) measures a three-axis run (the page's 1D/3D list set to "3D");
# AXES_RUN=1D a one-axis run. Then, each step photographed and its texts
# kept beside the screenshot:
#   - the list switched to the other count: the run's save question comes;
#     Cancel puts the list back to the run's count, and the run stays;
#   - Edit › Configuration's "Measure straightness and squareness at the
#     same time" switched and applied over the run: the same question;
#     Cancel keeps the run and its count (the report's axis tabs read back);
#   - File › Save as: the file's variant ("1" three axes, "0" one) and size
#     read back here, against the count measured;
#   - the list switched again over the saved run: the page starts afresh,
#     empty, and the file on disk is unchanged (its checksum);
#   - the file opened again: its axis tabs; the box applied over it starts
#     afresh too, the file unchanged.
# Prints one "run_axes: PASS|FAIL: ..." line per check; a failed check makes
# the exit status 1.
#
#   [AXES_RUN=1D] tools/run_axes_shots.sh [build-folder] [screenshot-folder]
#
# On a display of one's own: Xvfb :N, DISPLAY=:N, and the arguments after
# "--inner" (build folder, screenshot folder). Needs xvfb-run, xdotool and
# the accessibility bus (at-spi2-core, dbus-x11, python3-gi,
# gir1.2-atspi-2.0). About three minutes: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

axes="${AXES_RUN:-3D}"
name=run_axes default_shots=run_axes_shots build_folder=1 a11y=1 chart_pictures=1
shot_prefix="axes_${axes}_"
settings='Positioning_Cycles_Number=1\n'
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"

failed=0
pass() { echo "$name: PASS: $*"; }
flunk() {
    echo "$name: FAIL: $*"
    failed=1
}
# The file's variant (header offset 91, a short string) and its size.
variant() {
    /usr/bin/python3 -c '
import sys
d = open(sys.argv[1], "rb").read()
print(d[92:92 + d[91]].decode("cp1250"), len(d))' "$1"
}
# The 1D/3D list set to item $1 ("1D" or "3D") from the other.
choose_axes() {
    local at
    at="$(find_at "combo box" "1D" 2>/dev/null || find_at "combo box" "3D")" || fail "no 1D/3D list"
    xdotool mousemove $at click 1
    sleep 0.7
    if [[ "$1" == 3D ]]; then xdotool key Down Return; else xdotool key Up Return; fi
    sleep 1.5
}
list_shows() { find_at "combo box" "$1" >/dev/null 2>&1; }
# The save question up: screenshot $1, then the button $2 pressed; false
# when no question came.
answer_question() {
    local box at
    box="$(wait_window "^Information$|^Warning$|^Question$|^Attention$|^Caution$" 6)" || return 1
    sleep 0.5
    snap "$1"
    at="$(seek find "$(xdotool getwindowname "$box")" "push button" "$2")" || fail "no \"$2\" in the question"
    xdotool mousemove $at click 1
    sleep 2
}
# Whether a question box is up within $1 seconds.
question_up() { wait_window "^Information$|^Warning$|^Question$|^Attention$|^Caution$" "$1" >/dev/null; }
# Edit › Configuration, its Positioning tab, the three-axis box clicked, Apply.
configuration_box() {
    local dialog
    menu "Edit" "Configuration" 2
    dialog="$(wait_window "^Configuration" 10)" || fail "no configuration dialog"
    sleep 1
    press "page tab" "Positioning" 1
    press "check box" "Measure straightness and squareness at the same time" 1
    snap "$1"
    press "push button" "Apply" 2
}
# The report's axis tabs shown, one line.
axis_tabs() { { texts | grep -E '^page tab: (X|Y|Z)$' || true; } | sort -u | tr '\n' ' '; }

other=3D
[[ "$axes" == 3D ]] && other=1D
want_variant=0
[[ "$axes" == 3D ]] && want_variant=1

start_emulator --motion 5 1 "$work/go" --dwell 8000 --lead-hold 6000
start_program --page=3
sleep 8
xdotool windowactivate --sync "$main" 2>/dev/null || true
[[ "$axes" == 3D ]] && three_axes
snap 01_before_start
press "push button" "Start" 3
touch "$work/go"
for ((i = 0; i < 300; i++)); do
    find_at "push button" "Repeat" >/dev/null 2>&1 && break
    sleep 1
done
find_at "push button" "Repeat" >/dev/null 2>&1 || fail "the run did not end"
sleep 1
snap 02_measured

# ---- the list switched over the run not saved: asked; Cancel keeps it ----
choose_axes "$other"
if answer_question 03_list_question "Cancel"; then pass "the list asks the save question over the $axes run"
else flunk "the list switched to $other over the $axes run without a question"; fi
sleep 1
snap 04_list_back
if list_shows "$axes"; then pass "Cancel puts the list back to $axes"; else flunk "the list left at $other after Cancel"; fi

# ---- Configuration's box over the run not saved: asked; Cancel keeps it ----
configuration_box 05_configuration_box
if answer_question 06_configuration_question "Cancel"; then pass "Apply of the box asks the save question"
else flunk "Apply of the box over the $axes run asked nothing"; fi
sleep 1
press "push button" "Browse" 3
snap 07_browsed_after_cancel
tabs="$(axis_tabs)"
echo "$name: axis tabs after Cancel: $tabs"
if [[ "$axes" == 3D && "$tabs" == *Y* && "$tabs" == *Z* ]] || [[ "$axes" == 1D && "$tabs" != *Y* ]]; then
    pass "the browse view shows the run's axes ($tabs)"
else
    flunk "the browse view shows \"$tabs\" for a $axes run"
fi

# ---- saved: the file holds the run's axes ----
menu "File" "Save as" 0.5
machine_data_question
machine_data_if_asked
file_dialog_enter "^Positioning files" "$work/run.dt2"
machine_data_if_asked
[[ -s "$work/run.dt2" ]] || fail "no file saved"
read -r v size < <(variant "$work/run.dt2")
echo "$name: saved file: variant \"$v\", $size bytes"
cp "$work/run.dt2" "$shots/${shot_prefix}run.dt2"
if [[ "$v" == "$want_variant" ]]; then pass "the file is a $axes file"; else flunk "the $axes run saved with variant \"$v\""; fi
sum="$(md5sum <"$work/run.dt2")"
snap 08_saved

# ---- the list switched over the saved run: afresh, the file untouched ----
press "push button" "Back" 2 || true
choose_axes "$other"
if question_up 3; then flunk "a question over a saved run"; snap 09_unexpected_question; xdotool key Escape; sleep 1; fi
sleep 2
snap 09_list_switched_saved
[[ "$(md5sum <"$work/run.dt2")" == "$sum" ]] && pass "the saved file unchanged by the switch" || flunk "the file changed"

# ---- the file opened again: its axes; the box over it starts afresh ----
menu "File" "Open" 0.5
file_dialog_enter "^Positioning files" "$work/run.dt2"
sleep 2
snap 10_reopened
tabs="$(axis_tabs)"
echo "$name: axis tabs of the reopened file: $tabs"
if [[ "$axes" == 3D && "$tabs" == *Y* && "$tabs" == *Z* ]] || [[ "$axes" == 1D && "$tabs" != *Y* ]]; then
    pass "the reopened file shows its axes ($tabs)"
else
    flunk "the reopened $axes file shows \"$tabs\""
fi
configuration_box 11_configuration_box_on_file
if question_up 3; then flunk "a question over a saved file"; xdotool key Escape; sleep 1; fi
sleep 2
snap 12_after_apply_on_file
[[ "$(md5sum <"$work/run.dt2")" == "$sum" ]] && pass "the file unchanged by Apply" || flunk "the file changed"
menu "File" "Save as" 0.5
sleep 1
snap 13_save_as_after_apply
if wait_window "^Positioning files" 3 >/dev/null; then
    xdotool key Escape
    sleep 1
fi
echo "$name: done"
/usr/bin/python3 "$tools/x11_close.py" "$main" || true
sleep 2
exit "$failed"
