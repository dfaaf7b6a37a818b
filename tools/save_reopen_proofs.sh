#!/usr/bin/env bash
# A positioning file saved, opened and saved again, as an operator handles
# it, on a virtual display against the head emulator, in English; each check
# prints one line ("save_reopen: PASS|FAIL: ...") and a failed one makes the
# exit status 1:
#   - the save question: a measured run not yet saved; leaving the page by
#     its Menu button and closing the program each ask, Yes and then Cancel
#     in the file dialog keep the page, its caption and the run;
#   - save and reopen: the run saved with File › Save as; that file opened
#     and saved under a new name, which is opened and saved under a third:
#     all three files are byte for byte the same (a file the program wrote
#     comes back unchanged through reading and writing). A positioning file
#     given as the third argument (one an earlier build wrote) goes through
#     the same: opened, saved under a new name, equal to it;
#   - damaged files: the saved file cut short, and random bytes, each with
#     the page's extension, opened with File › Open: a message box says the
#     file cannot be read (its text read back from the screen), and the
#     caption, the page's texts and the File menu with its recent files are
#     as before.
# Every mode button's way to its page and back is walked by
# tools/gui_smoke.sh.
#
#   tools/save_reopen_proofs.sh [build-folder] [screenshot-folder] [positioning-file]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core,
# dbus-x11, python3-gi, gir1.2-atspi-2.0). About two minutes: not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=save_reopen
default_shots=save_reopen_shots
# One cycle: the emulated machine runs one.
settings='Positioning_Cycles_Number=1\n'
# The given file by its full path: the run changes folder.
if [[ "${1:-}" != "--inner" && -n "${3:-}" ]]; then
    [[ -f "$3" ]] || { echo "$name: no file $3" >&2; exit 2; }
    set -- "${1:-build}" "${2:-$default_shots}" "$(realpath "$3")"
fi
# shellcheck source=live_run_session.sh
source "$tools/live_run_session.sh" "$@"
given="${4:-}"
# A step that fails unexpectedly ends the run with its line named.
set -E
trap 'echo "$name: FAIL: the script stopped at its line $LINENO" >&2' ERR

failed=0
# One line per check, with the seconds since the start.
pass() { echo "$name: PASS: $* [${SECONDS} s]"; }
flunk() {
    echo "$name: FAIL: $* [${SECONDS} s]"
    failed=1
}
# The File menu's items, its recent files among them.
file_menu_texts() {
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    press "menu item" "File" 1
    texts | grep '^menu item: ' || true
    xdotool key Escape
    sleep 0.3
    xdotool key Escape
    sleep 0.3
}
# The machine data asked before a save: the first time each field is
# filled in (a field left empty is read back from the file as "--"); later
# they are applied as the dialog shows them, so that what the file gave is
# what is written again.
machine_fields=("VMC 850:10" "SN 4711:38" "X:66" "Jan Nowak:94" "Test Works:122")
machine_data_filled=""
machine_data_if_asked() {
    local dialog field
    dialog="$(wait_window "^Machine data$" 3)" || return 0
    sleep 0.5
    if [[ -z "$machine_data_filled" ]]; then
        for field in "${machine_fields[@]}"; do
            click_in "$dialog" 300 $((${field##*:} + 11))
            xdotool key ctrl+a
            xdotool type --delay 20 "${field%:*}"
        done
        sleep 0.5
        shot save_reopen_00_machine_data
        machine_data_filled=1
    fi
    press "push button" "Apply" 2
}
# The page's file dialogs, for opening and saving alike, are titled by the
# kind of file ("Positioning files (*.dt2)" up to its pattern).
file_dialog_title="^Positioning files"
# File › Save as into $1, until the file is there; false when no file
# dialog came or no file was written.
save_as() {
    local i
    menu "File" "Save as..." 0.5
    machine_data_if_asked
    file_dialog_accept "$file_dialog_title" "$1" || return 1
    for ((i = 0; i < 50; i++)); do
        [[ -s "$1" ]] && break
        sleep 0.2
    done
    sleep 0.5
    [[ -s "$1" ]]
}
# File › Open on $1.
open_file() {
    menu "File" "Open..." 0.5
    file_dialog_accept "$file_dialog_title" "$1"
}
# Until the caption names the file $1 (at most ten seconds).
wait_caption_names() {
    local i
    for ((i = 0; i < 50; i++)); do
        [[ "$(title)" == *" - $(basename "$1")" ]] && { sleep 0.5; return 0; }
        sleep 0.2
    done
    return 1
}

files="$work/files"
mkdir -p "$files"

# ---- a run measured on the emulated machine, not saved
start_run
wait_run_end || fail "the run did not end"
sleep 1
shot save_reopen_01_measured
measured_title="$(title)"
/usr/bin/python3 "$tools/x11_shot.py" "$work/run_measured.png"
echo "$name: measured; caption \"$measured_title\" [${SECONDS} s]"

# ---- the save question: Yes, then Cancel in the file dialog, keeps everything
# The chart and the table of the 1000 × 700 window at the screen's corner.
run_area=1000x475+0+175
# $1: how the page is left ("menu" or "close").
question_kept() {
    local how="$1" shot_name="$2"
    if [[ "$how" == menu ]]; then
        press "push button" "Menu" 1
    else
        /usr/bin/python3 "$tools/x11_close.py" "$main"
    fi
    if ! wait_button "Yes" 10; then
        flunk "save question ($how): no question although the run is not saved"
        return 0
    fi
    shot "${shot_name}_question"
    press "push button" "Yes" 2
    machine_data_if_asked
    if ! wait_window "$file_dialog_title" 10 >/dev/null; then
        flunk "save question ($how): no file dialog after Yes"
        return 0
    fi
    sleep 0.5
    shot "${shot_name}_dialog"
    press "push button" "Cancel" 3
    shot "${shot_name}_kept"
    local problems=""
    kill -0 "$pid" 2>/dev/null || problems+=" the program ended;"
    [[ "$(title 2>/dev/null || true)" == "$measured_title" ]] || problems+=" the caption is now \"$(title 2>/dev/null || true)\";"
    find_at "push button" "Repeat" >/dev/null 2>&1 || problems+=" the run's cycle buttons are gone;"
    # The run's chart and table (the window's part below its live readout),
    # pixel for pixel as measured.
    local differing
    /usr/bin/python3 "$tools/x11_shot.py" "$work/run_kept.png"
    if command -v compare >/dev/null; then
        differing="$(compare -metric AE -extract "$run_area" "$work/run_measured.png" "$work/run_kept.png" null: 2>&1 || true)"
        [[ "$differing" == 0 ]] || problems+=" the run's chart and table differ from the measured ones ($differing pixels);"
    fi
    if [[ -z "$problems" ]]; then
        pass "save question ($how): Yes, then Cancel in the file dialog: the page, its caption and the run (its chart and table pixel for pixel) stay"
    else
        flunk "save question ($how): Yes, then Cancel in the file dialog:$problems"
    fi
}
question_kept menu save_reopen_02_menu
kill -0 "$pid" 2>/dev/null || fail "the program ended"
question_kept close save_reopen_03_close
kill -0 "$pid" 2>/dev/null || fail "the program ended"

# ---- saved, opened, saved again: byte for byte the same
a="$files/measured.dt2" b="$files/resaved.dt2" c="$files/resaved_again.dt2"
save_as "$a" || fail "File › Save as wrote no $a"
wait_caption_names "$a" || fail "the caption does not name the saved file: \"$(title)\""
shot save_reopen_04_saved
echo "$name: saved $(basename "$a") ($(stat -c %s "$a") bytes); caption \"$(title)\""
# Each file opened afresh: the caption names it once it has been read.
reopen() {
    open_file "$1" || fail "File › Open showed no file dialog"
    wait_caption_names "$1" || fail "the caption does not name $(basename "$1") after File › Open: \"$(title)\""
}
reopen "$a"
shot save_reopen_05_reopened
save_as "$b" || fail "File › Save as wrote no $b"
reopen "$b"
save_as "$c" || fail "File › Save as wrote no $c"
shot save_reopen_06_resaved
if [[ -s "$b" ]] && cmp -s "$a" "$b"; then
    pass "save and reopen: the saved file opened and saved under a new name is byte for byte the same ($(stat -c %s "$b") bytes)"
else
    flunk "save and reopen: $(basename "$b") differs from $(basename "$a"): $(cmp "$a" "$b" 2>&1 | head -n1 || true)"
fi
if [[ -s "$c" ]] && cmp -s "$b" "$c"; then
    pass "save and reopen: saved a second time, again the same"
else
    flunk "save and reopen: $(basename "$c") differs from $(basename "$b"): $(cmp "$b" "$c" 2>&1 | head -n1 || true)"
fi
if [[ -n "$given" ]]; then
    cp "$given" "$files/given.dt2"
    reopen "$files/given.dt2"
    shot save_reopen_07_given_opened
    save_as "$files/given_resaved.dt2" || fail "File › Save as wrote no given_resaved.dt2"
    if cmp -s "$given" "$files/given_resaved.dt2"; then
        pass "save and reopen: $(basename "$given") opened and saved under a new name is byte for byte the same"
    else
        flunk "save and reopen: $(basename "$given") saved again differs: $(cmp "$given" "$files/given_resaved.dt2" 2>&1 | head -n1 || true)"
    fi
    reopen "$c"
fi
cp "$a" "$c" "$shots/" 2>/dev/null || true

# ---- damaged files: refused with a message, nothing changed
head -c "$(($(stat -c %s "$c") / 2))" "$c" >"$files/cut_short.dt2"
head -c 5000 /dev/urandom >"$files/random_bytes.dt2"
sleep 1
before_title="$(title)"
texts >"$work/page_before.txt"
/usr/bin/python3 "$tools/x11_shot.py" "$work/screen_before.png"
file_menu_texts >"$work/file_menu_before.txt"
echo "$name: the File menu before: $(sed 's/^menu item: //' "$work/file_menu_before.txt" | paste -sd'|')"
n=8
for damaged in cut_short random_bytes; do
    open_file "$files/$damaged.dt2" || fail "File › Open showed no file dialog"
    wait_window "^Error$" 10 >/dev/null || true
    sleep 0.5
    shot "save_reopen_0${n}_${damaged}_refused"
    texts >"$shots/save_reopen_0${n}_${damaged}_refused.txt" || true
    # The message box's texts: the labels after its title.
    message="$(sed -n '/^alert: /,$p' "$shots/save_reopen_0${n}_${damaged}_refused.txt" | grep '^label: .' |
        sed 's/^label: //' | paste -sd'|' || true)"
    if wait_button "OK" 3; then
        press "push button" "OK" 1
        echo "$name: $damaged: message box \"$message\""
    else
        flunk "damaged file ($damaged): no message box"
    fi
    n=$((n + 1))
    texts >"$work/page_after.txt" || true
    # The screen as before, pixel for pixel: the page's chart and table too.
    sleep 0.5
    /usr/bin/python3 "$tools/x11_shot.py" "$work/screen_after.png" || true
    file_menu_texts >"$work/file_menu_after.txt"
    problems=""
    [[ "$(title)" == "$before_title" ]] || problems+=" the caption is now \"$(title)\";"
    cmp -s "$work/page_before.txt" "$work/page_after.txt" ||
        problems+=" the page's texts changed: $(diff "$work/page_before.txt" "$work/page_after.txt" | grep '^[<>]' | head -n4 | paste -sd' ' || true);"
    cmp -s "$work/screen_before.png" "$work/screen_after.png" ||
        problems+=" the screen differs from before ($(compare -metric AE "$work/screen_before.png" "$work/screen_after.png" null: 2>&1 || true) pixels);"
    cmp -s "$work/file_menu_before.txt" "$work/file_menu_after.txt" ||
        problems+=" the File menu changed: $(diff "$work/file_menu_before.txt" "$work/file_menu_after.txt" | grep '^[<>]' | head -n4 | paste -sd' ' || true);"
    if [[ -n "$message" && -z "$problems" ]]; then
        pass "damaged file ($damaged): \"$message\" in a message box; caption, page (its texts and the screen pixel for pixel) and the File menu's recent files unchanged"
    else
        flunk "damaged file ($damaged):${message:+ message \"$message\";}${message:- no message text read;}$problems"
    fi
done

/usr/bin/python3 "$tools/x11_close.py" "$main" || true
sleep 2
if [[ $failed -eq 0 ]]; then
    echo "$name: all checks passed"
else
    echo "$name: some checks FAILED"
fi
exit "$failed"
