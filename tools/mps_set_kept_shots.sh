#!/usr/bin/env bash
# The axes of an MPS set kept through the ways out of the MPS page and of an
# axis, and a copied set opening its own files, on a virtual display in
# English. PART is one of:
#   service_back  two axes measured on the head emulator's machine (Stop
#                 after a few points, Back); the service code, then the
#                 service page's Back: the MPS page again; its Menu asks "A
#                 measurement is in progress…", No keeps the set
#   lamp          axis 1 measured and taken to the set, axis 2 (its point
#                 taken by hand) stopped on the positioning page once its
#                 point is in, the beam cut: the Signal lamp's click shows the MPS page, no save
#                 question, no file; Measure on either axis asks before
#                 overwriting it (both are in the set)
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
overwrite="$(en InfoPomNadpisz Strings)"
[[ -n "$question" && -n "$overwrite" ]] || fail "no question text in the language file"
oracle="$tools/../tests/modes/run/positioning_file_oracle.py"

# Until the positioning page's point table shows row $1 (its number drawn
# in the "No." column: the table is not on the accessibility bus); false
# after $2 seconds.
table_row_shown() {
    local i
    for ((i = 0; i < $2; i++)); do
        /usr/bin/python3 - "$tools" "$main" "$1" <<'EOF_INK' && return 0
import sys
sys.path.insert(0, sys.argv[1])
from x11_shot import grab
w, h, rows = grab(int(sys.argv[2]))
row = int(sys.argv[3])
top = 200 + 25 * (row - 1)
ink = 0
for y in range(top, min(top + 20, h)):
    line = rows[y * (3 * w + 1) + 1:(y + 1) * (3 * w + 1)]
    for x in range(702, min(788, w)):
        if max(line[3 * x:3 * x + 3]) < 100:
            ink += 1
sys.exit(0 if ink >= 5 else 1)
EOF_INK
        sleep 1
    done
    return 1
}
# Axis $1 chosen on the MPS page and measured until $2 points are in, then
# Stop (and Back to the set unless $3 is "stay"). The emulated machine runs
# its plan once: a later axis takes its points by hand ($4 "by_hand":
# Measurement › Manual capture, Space for each point).
measure_axis() {
    # The axis buttons are not on the accessibility bus: "Axis n" where the
    # page lays it out.
    click_in "$main" 42 $((273 + 26 * ($1 - 1)))
    sleep 1
    press "push button" "Measure" 4
    press "push button" "Next" 6
    three_axes
    if [[ "${4:-}" == by_hand ]]; then
        menu "Measurement" "Manual capture" 1
        press "push button" "Start" 3
        local i
        for ((i = 0; i < 3 * $2; i++)); do
            raise_keys "$main" space
            table_row_shown "$2" 5 && break
        done
    else
        rm -f "$work/go"
        press "push button" "Start" 3
        touch "$work/go"
    fi
    table_row_shown "$2" 90 || fail "axis $1: no $2 points measured"
    press "push button" "Stop" 3
    wait_button "Browse" 10 || fail "no cycle buttons after Stop"
    [[ "${3:-}" == stay ]] && return 0
    press "push button" "Back" 3
}
# On the head emulator's machine, the MPS page: axis 1 measured and taken
# to the set, axis 2 measured by hand and, unless $1 is "stay", taken too.
two_axes() {
    start_emulator --motion 5 1 "$work/go" --dwell 4000
    start_program
    sleep 8
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    mode_button "MPS"
    measure_axis 1 2
    measure_axis 2 1 "$1" by_hand
}
# The MPS page's Menu asks "A measurement is in progress…"; No keeps the
# set.
menu_keeps_the_set() {
    press "push button" "Menu" 2
    wait_text "$question" 10 || fail "the MPS page's Menu asked nothing"
    shot 04_menu_asks
    press "push button" "No" 2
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
        two_axes back
        snap 01_two_axes
        service_code
        find_at "push button" "Back" >/dev/null 2>&1 || fail "no service page"
        snap 02_service_page
        press "push button" "Back" 3
        snap 03_back_on_the_set
        find_at "push button" "Measure" >/dev/null 2>&1 || fail "Back did not show the MPS page"
        menu_keeps_the_set
        snap 05_set_kept
        ;;
    lamp)
        two_axes stay
        echo "signal off" >&7
        sleep 3
        snap 01_axis_held_beam_cut
        lamp 2
        sleep 2
        snap 02_after_lamp
        find_at "push button" "Measure" >/dev/null 2>&1 || fail "the lamp did not show the MPS page"
        ls "$work"/*.dt2 2>/dev/null && fail "a positioning file of no set was written"
        echo "signal on" >&7
        sleep 2
        # Each axis is in the set: Measure on it asks before overwriting.
        for axis in 1 2; do
            click_in "$main" 42 $((273 + 26 * (axis - 1)))
            press "push button" "Measure" 2
            wait_text "$overwrite" 10 || fail "axis $axis is not in the set: Measure asked nothing"
            snap "03_axis${axis}_measured"
            press "push button" "No" 2
        done
        menu_keeps_the_set
        snap 05_set_kept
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
