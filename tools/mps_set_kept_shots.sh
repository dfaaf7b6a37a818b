#!/usr/bin/env bash
# The axes of an MPS set kept through the ways out of the MPS page and of an
# axis, and a copied set opening its own files, on a virtual display in
# English. PART is one of:
#   service_back  two axes measured on the head emulator's machine (Stop
#                 after a few points, Back); the service code, then the
#                 service page's Back: the MPS page again; its Menu asks "A
#                 measurement is in progress…", No keeps the set
#   lamp          axis 1 measured and taken to the set, axis 2 stopped on
#                 the positioning page, the beam cut: the Signal lamp's
#                 click shows the MPS page with both axes, no save question
#   copied        a set written as orig/x.dt9, its folder copied to copy/,
#                 another measurement written over orig/x.dt9; opening
#                 copy/x.dt9 reads the copy's own axes, and a list alone in
#                 a folder says which files it read
#
#   tools/mps_set_kept_shots.sh [build-folder] [screenshot-folder] [PART...]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core,
# dbus-x11, python3-gi, gir1.2-atspi-2.0). About a minute a part: not a
# ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=mps_set_kept default_shots=mps_set_kept_shots build_folder=1 a11y=1
settings='Positioning_Cycles_Number=1\n'
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"
parts="${*:4}"
parts="${parts:-service_back lamp copied}"

question="$(en InfoAplTrakPom Strings)"
[[ -n "$question" ]] || fail "no question text in the language file"
oracle="$tools/../tests/modes/run/positioning_file_oracle.py"

# A click on lamp $1 of the state bar (0 link, 1 laser, 2 signal, ...).
lamp() {
    eval "$(xdotool getwindowgeometry --shell "$main")"
    xdotool mousemove $((X + WIDTH * (2 * $1 + 1) / 10)) $((Y + HEIGHT - 33)) click 1
    sleep 1.5
}
service_code() {
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    xdotool key --delay 120 4 7 1 2 0 5 8 3
    sleep 2
}
# Axis $1 chosen on the MPS page and measured for $2 s, then Stop (and Back
# to the set unless $3 is "stay").
measure_axis() {
    # The axis buttons are not on the accessibility bus: "Axis n" where the
    # page lays it out.
    click_in "$main" 42 $((273 + 26 * ($1 - 1)))
    sleep 1
    press "push button" "Measure" 4
    press "push button" "Next" 6
    three_axes
    rm -f "$work/go"
    press "push button" "Start" 3
    touch "$work/go"
    sleep "$2"
    press "push button" "Stop" 3
    wait_button "Browse" 10 || fail "no cycle buttons after Stop"
    [[ "${3:-}" == stay ]] && return 0
    press "push button" "Back" 3
}
# Axis files of a set $1 (list file), every deviation $2 mm.
write_set() {
    local stem="${1%.dt9}" a points=""
    for c in 0 1; do for i in 0 1 2; do for l in 0 1 2; do
        points+="$c $l $((100 * i)) $2 -0.001"$'\n'
    done; done; done
    : >"$1"
    for a in 1 2 3; do
        printf '%s' "$points" | /usr/bin/python3 "$oracle" write "${stem}_os$a.dt2" 1
        printf '%s\r\n' "${stem}_os$a.dt2" >>"$1"
    done
}

for part in $parts; do
    shot_prefix="${part}_"
    case "$part" in
    service_back)
        start_emulator --motion 5 1 "$work/go" --dwell 4000
        start_program
        sleep 8
        xdotool windowactivate --sync "$main" 2>/dev/null || true
        mode_button "MPS"
        measure_axis 1 14
        measure_axis 2 14
        snap 01_two_axes
        service_code
        find_at "push button" "Back" >/dev/null 2>&1 || fail "no service page"
        snap 02_service_page
        press "push button" "Back" 3
        snap 03_back_on_the_set
        find_at "push button" "Measure" >/dev/null 2>&1 || fail "Back did not show the MPS page"
        press "push button" "Menu" 2
        wait_text "$question" 10 || fail "the MPS page's Menu asked nothing"
        shot 04_menu_asks
        press "push button" "No" 2
        snap 05_set_kept
        ;;
    lamp)
        start_emulator --motion 5 1 "$work/go" --dwell 4000
        start_program
        sleep 8
        xdotool windowactivate --sync "$main" 2>/dev/null || true
        mode_button "MPS"
        measure_axis 1 14
        measure_axis 2 14 stay
        echo "signal off" >&7
        sleep 3
        snap 01_axis_held_beam_cut
        lamp 2
        sleep 2
        snap 02_after_lamp
        find_at "push button" "Measure" >/dev/null 2>&1 || fail "the lamp did not show the MPS page"
        ls "$work"/*.dt2 2>/dev/null && fail "a positioning file of no set was written"
        press "push button" "Menu" 2
        wait_text "$question" 10 || fail "the MPS page's Menu asked nothing"
        shot 03_menu_asks
        press "push button" "No" 2
        ;;
    copied)
        mkdir -p "$work/orig" "$work/alone"
        write_set "$work/orig/x.dt9" 0.004
        cp -r "$work/orig" "$work/copy"
        write_set "$work/orig/x.dt9" 0.040
        cp "$work/copy/x.dt9" "$work/alone/x.dt9"
        start_program
        sleep 6
        xdotool windowactivate --sync "$main" 2>/dev/null || true
        mode_button "MPS"
        menu "File" "Open"
        file_dialog_enter "^MPS files" "$work/copy/x.dt9"
        snap 01_copy_opened
        menu "File" "Open"
        file_dialog_enter "^MPS files" "$work/orig/x.dt9"
        snap 02_orig_opened
        menu "File" "Open"
        file_dialog_enter "^MPS files" "$work/alone/x.dt9"
        wait_text "read from" 10 || fail "the list alone said nothing"
        snap 03_alone_told
        press "push button" "OK" 2
        ;;
    *) fail "no part $part" ;;
    esac
    kill "$pid" 2>/dev/null || true
    [[ -n "${emu:-}" ]] && { kill "$emu" 2>/dev/null || true; exec 7>&-; rm -f "$work/emu.ctl" "$work/go"; emu=""; pty=""; }
    sleep 2
done
echo "$name: done"
