# One rotary positioning run, sourced by the walks that need one after
# tools/program_session.sh: the head emulator's reflector on a stand-in
# rotary table on a second pseudo-terminal, the table connected through
# Configuration › Rotary table, the readout page's type list on "Rotary
# table" and its link button calibrating (about 15 s), then one cycle of six
# angles 2 degrees apart measured on the rotary page. Shots 01 to 08.
# shellcheck shell=bash

measure_rotary_run() {
    start_emulator --rotary-table 10 --motion 6 1 "$work/go" --dwell 4000
    table=""
    for ((i = 0; i < 50; i++)); do
        table="$(sed -n 's/^ROTARY //p' "$work/emu.out" | head -n1)"
        [[ -n "$table" ]] && break
        sleep 0.1
    done
    [[ -n "$table" ]] || fail "the emulator gave no rotary table"
    # The table's line as serial port 1 (the "COM1" a search lists for ttyS0).
    export QMX_COMM_PORTS="1=$table"
    start_program
    sleep 5

    # The rotary page first: its Start is greyed while the link is not valid.
    press "push button" "Rotary positioning" 4
    shot 01_rotary_page_no_link

    # Configuration › Rotary table › Connection: Search, then Connect.
    menu "Edit" "Configuration"
    dialog="$(wait_window "^Configuration$" 10)" || fail "no configuration dialog"
    press "page tab" "Rotary table" 1
    press "push button" "Search" 1.5
    press "push button" "Connect" 3
    shot 02_table_connected
    texts >"$shots/rotary_02_table_connected.txt" 2>&1 || true
    press "push button" "Apply" 3

    # The readout page, its type list on "Rotary table" (the last entry).
    press "push button" "Menu" 2
    press "push button" "Linear measurements" 5
    at="$(find_at "combo box" "Distance")" || fail "no type list on the readout page"
    xdotool mousemove $at click 1
    sleep 0.7
    xdotool key End Return
    sleep 2
    shot 03_readout_rotary_type

    # The link button stands left of "+5°" in the group; the calibration turns
    # the table one step each way and takes about 15 s.
    at="$(find_at "push button" "+5°")" || fail "no rotary group on the readout page"
    read -r x y <<<"$at"
    xdotool mousemove $((x - 94)) "$y" click 1
    sleep 3
    shot 04_calibrating
    sleep 16
    shot 05_calibrated

    # The rotary page: Start is enabled now; one cycle is measured.
    press "push button" "Menu" 2
    press "push button" "Rotary positioning" 5
    shot 06_rotary_page_linked
    press "push button" "Start" 3
    touch "$work/go"
    sleep 25
    shot 07_running
    wait_button "Report" 60 || fail "the run did not end"
    shot 08_measured
    texts >"$shots/rotary_08_measured.txt" 2>&1 || true
}
