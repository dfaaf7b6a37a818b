#!/usr/bin/env bash
# Reconnect as an operator meets it, on a virtual display against the head
# emulator, in English. The program opens one device path; behind it the
# head is dropped and a fresh one put in its place, as a replugged head.
# PART is one of:
#   readout         the readout page with the recorder recording: the head
#                   dropped, the message, a fresh head, Configuration ›
#                   Interface › Reconnect from the page, the display live and
#                   the recorder recording again
#   positioning     the positioning page: the head dropped and replaced,
#                   Reconnect from the page, a new run started
#   failed_startup  a head that never acknowledges: the start-up fails;
#                   Reconnect without the head's greeting, then with it; a
#                   fresh head that answers, Reconnect: "System ready"
#   report          a positioning run measured on the emulated machine, its
#                   report shown; the head dropped and replaced, Reconnect
#                   from the report page, Back, Back and Next: the next
#                   cycle shows Stop, its displays and chart, and measures
#   interface_open  Configuration › Interface open while the head drops the
#                   link: Reconnect is offered at once and brings a fresh
#                   head up
#   service_page    a positioning cycle measured on the emulated machine;
#                   the head dropped and replaced; the service code, on
#                   the service page the device searched, Connect and "Load
#                   head program", Back and Next: the next cycle shows Stop
#                   and measures
#   service_connect_only  the same with Connect alone, the head program
#                   never loaded: Next says the head is not started up and
#                   adds no cycle
#   service_straightness  a line measured by hand (Space); the same
#                   reconnect on the service page, Back, New and Start: the
#                   new line shows Stop and takes stations
#   service_velocity, service_fft, service_dynamic  a sampled page's run
#                   measured; the same reconnect, Back, (New and) Start:
#                   the run shows Stop and measures
#   service_readout the readout page; the same reconnect, Back: the
#                   recorder records
#   simulator       on the built-in simulator: Configuration › Interface ›
#                   Reconnect shows the simulator's window again; Esc,
#                   Cancel and the close box each close Configuration
#
#   tools/reconnect_shots.sh [build-folder] [screenshot-folder] PART
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core,
# dbus-x11, python3-gi, gir1.2-atspi-2.0). About two minutes a part: not a
# ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=reconnect
default_shots=reconnect_shots build_folder=1 a11y=1
settings='Positioning_Cycles_Number=1\n'
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"
part="${4:-readout}"
shot_prefix="${part}_"

device="$work/ttyHEAD"
heads=0
head_fd=""
# A fresh head behind $device (emulator arguments $@); its control on
# $head_fd. The head before it stays as it is.
start_head() {
    local emulator="$build/tests/qmx_head_emulator" i path=""
    [[ -x "$emulator" ]] || fail "no emulator in $build"
    heads=$((heads + 1))
    mkfifo "$work/head$heads.ctl"
    "$emulator" --pty --control "$work/head$heads.ctl" "$@" >"$work/head$heads.out" 2>"$work/head$heads.err" &
    pids+=($!)
    head_fd=$((10 + heads))
    eval "exec $head_fd>\"\$work/head\$heads.ctl\""
    for ((i = 0; i < 50; i++)); do
        path="$(sed -n 's/^PTY //p' "$work/head$heads.out" | head -n1)"
        [[ -n "$path" ]] && break
        sleep 0.1
    done
    [[ -n "$path" ]] || fail "the emulator gave no pseudo-terminal"
    ln -sfn "$path" "$device.next"
    mv -T "$device.next" "$device"
    echo "$name: head $heads behind $device ($path)"
}
head_says() { echo "$1" >&"$head_fd"; }
# The head greets once a second for $1 seconds (a pty has no DTR: the reset
# the start-up makes is told to the head this way).
greet() {
    local fd=$head_fd
    ( for ((i = 0; i < ${1:-15}; i++)); do echo reset >&"$fd"; sleep 1; done ) &
    pids+=($!)
}
lost_text="The link to the laser head was lost"
# The current head drops the link; the message (when one comes) shot and
# answered.
drop_head() {
    head_says drop
    local i
    for ((i = 0; i < 30; i++)); do
        texts 2>/dev/null | grep -q "$lost_text" && break
        sleep 0.5
    done
    if texts 2>/dev/null | grep -q "$lost_text"; then
        echo "$name: told of the lost link"
        shot 02_told
        press "push button" "OK" 2
    else
        echo "$name: no message on the lost link"
    fi
    sleep 2
}
# An error box of the start-up, when one shows: shot ($1 the screenshot
# prefix), its words logged, answered OK.
answer_error_box() {
    find_at "push button" "OK" >/dev/null 2>&1 || return 0
    snap "$1_error"
    texts 2>/dev/null | grep -i "error\|interrupted\|cannot" | sed "s/^/$name: box: /" || true
    press "push button" "OK" 1
}
# Until the Interface tab's state reads "System ready" or "System not
# ready" after a reconnect; false after 90 s.
wait_started() {
    local i
    for ((i = 0; i < 180; i++)); do
        texts 2>/dev/null | grep -q "System ready\|System not ready" && return 0
        answer_error_box "$1"
        sleep 0.5
    done
    return 1
}
state_of() { /usr/bin/python3 "$tools/shown_texts.py" seek "$pid" state "Configuration" "push button" "$1"; }
# Configuration › Interface › Reconnect; $1 the screenshot prefix, $2
# "greet" when the head greets the start-up.
reconnect() {
    # The measuring pages carry their own Configuration button; the others
    # reach it by the menu.
    if find_at "push button" "Configuration" >/dev/null 2>&1; then
        press "push button" "Configuration" 2
    else
        menu "Edit" "Configuration..." 2
    fi
    wait_window "^Configuration" 10 >/dev/null || fail "no configuration dialog"
    press "page tab" "Interface" 1
    snap "$1_interface"
    echo "$name: $1: Reconnect $(state_of Reconnect), Apply $(state_of Apply) on opening"
    [[ "$(state_of Reconnect)" == enabled ]] || fail "Reconnect not offered"
    # No device listed: Search first, as the operator would.
    if ! texts | grep -q "QMX50 emulated"; then
        echo "$name: $1: no device listed; Search first"
        press "push button" "Search" 3
    fi
    press "push button" "Reconnect" 1
    [[ "${2:-}" == greet ]] && greet 20
    # The start-up has ended once Apply is offered again.
    local i
    for ((i = 0; i < 240; i++)); do
        [[ "$(state_of Apply)" == enabled ]] && break
        answer_error_box "$1"
        sleep 0.5
    done
    [[ "$(state_of Apply)" == enabled ]] || fail "the start-up did not end"
    sleep 2
    snap "$1_after"
    echo "$name: $1: state \"$(texts | grep -o 'System [a-z ]*ready[^"]*' | head -n1)\"," \
        "Reconnect $(state_of Reconnect), Apply $(state_of Apply)"
    press "push button" "Search" 3
    snap "$1_searched"
    press "push button" "Cancel" 2
}

not_started="$(en ErrStartGlowicaNieUruchomiona Strings | cut -c1-40)"
unsaved="$(en InfoPomNieZap Strings)"
[[ -n "$not_started" && -n "$unsaved" ]] || fail "no message texts in the language file"
# A positioning cycle measured on the emulated machine (its next cycle
# waits for "$work/go2").
positioning_cycle() {
    program_on_head 3 --motion 5 1 "$work/go1"
    press "push button" "Start" 3
    touch "$work/go1"
    wait_button "Repeat" 120 || fail "the first cycle did not end"
    shot 01_finished
}
# The program on page $1 over a fresh head (emulator arguments after the
# page) that greets the start-up.
program_on_head() {
    start_head "${@:2}"
    pty="$device"
    greet 12
    start_program --page="$1"
    sleep 8
    xdotool windowactivate --sync "$main" 2>/dev/null || true
}
# Stations taken by hand (Space) on the straightness page, $1 of them.
stations() {
    local i
    for ((i = 0; i < $1; i++)); do
        raise_keys "$main" space
        sleep 1
    done
}
# The head dropped and a fresh one behind the device (a positioning head
# waits for "$work/go2"); the service code; on the service page's
# connection tab the devices searched (the RS / Bluetooth choice's Search
# lists the converter's device too), USB chosen, Connect, and with $1
# "load" the head program loaded until "System ready"; then Back.
service_reconnect() {
    drop_head
    shot 03_lost
    start_head --motion 5 1 "$work/go2"
    # Keys typed while the window had not yet taken the focus back (after a
    # box) are lost: the code typed again once.
    service_code
    wait_button "Load head program" 10 || { service_code; wait_button "Load head program" 10; } ||
        fail "the service code opened no service page"
    shot 04_service_page
    press "check box" "RS / Bluetooth" 1
    press "push button" "Search" 1
    local i
    for ((i = 0; i < 60; i++)); do
        [[ "$(seek state "QMX50" "push button" "Search")" == enabled ]] && break
        sleep 0.5
    done
    press "check box" "USB" 1
    snap 05_device_found
    grep -q "QMX50 emulated" "$shots/${shot_prefix}05_device_found.txt" 2>/dev/null ||
        echo "$name: the emulated device is not listed"
    press "push button" "Connect" 4
    if [[ "${1:-}" == load ]]; then
        press "push button" "Load head program" 1
        greet 20
        # "System ready" shows on the page's status bar, which is not on the
        # accessibility bus: the start-up's time (the head greets within
        # its 20 s), seen on the screenshot that follows.
        sleep 25
        # A start-up the head's greeting missed says so: answered, and the
        # head program loaded again, as the operator would.
        if find_at "push button" "OK" >/dev/null 2>&1; then
            answer_error_box 05_startup
            press "push button" "Load head program" 1
            greet 20
            sleep 25
        fi
    fi
    snap 05_connected
    press "push button" "Back" 3
    snap 06_back
}
# Next on the positioning page: the next cycle shows Stop, measures on the
# emulated machine to its end, and Browse shows it beside the first.
next_cycle_measures() {
    press "push button" "Next" 5
    snap 08_next
    stop="$(seek state "QMX50" "push button" "Stop" || echo absent)"
    echo "$name: Stop after Next: $stop"
    [[ "$stop" == enabled ]] || fail "the next cycle offers no Stop"
    touch "$work/go2"
    sleep 12
    shot 09_measuring
    wait_button "Repeat" 120 || fail "the second cycle did not end"
    shot 10_finished
    browse_cycles 11
}
# A sampled page's Start: Stop offered (shot $2, when given), the run
# measuring until it ends on its own (an FFT window full) or for 20 s, then
# Stop, its box (a window cut short) shot and answered (shot $1 after).
sampled_run() {
    press "push button" "Start" 2
    [[ -z "${2:-}" ]] || snap "$2"
    stop="$(seek state "QMX50" "push button" "Stop" || echo absent)"
    echo "$name: Stop after Start: $stop"
    # A short record (the dynamic page's) may have ended already: its New
    # offered again.
    [[ "$stop" == enabled ]] || find_at "push button" "New" >/dev/null 2>&1 || fail "Start offers no Stop"
    sleep 4
    [[ -z "${2:-}" ]] || shot 09_measuring
    local i
    for ((i = 0; i < 20; i++)); do
        find_at "push button" "Stop" >/dev/null 2>&1 || break
        sleep 1
    done
    find_at "push button" "Stop" >/dev/null 2>&1 && press "push button" "Stop" 3
    if find_at "push button" "OK" >/dev/null 2>&1; then
        snap "$1_box"
        press "push button" "OK" 2
    fi
    snap "$1"
}
# Browse, and its last cycle ($1 the screenshots' number).
browse_cycles() {
    press "push button" "Browse" 3
    snap "$1_browse"
    press "push button" ">|" 2
    snap "$1_browse_last_cycle"
}

# The head dropped, a fresh one, Configuration › Interface › Reconnect;
# the page after it shot.
drop_and_reconnect() {
    drop_head
    shot 03_lost
    start_head
    reconnect 04_reconnect greet
    sleep 3
    shot 05_live
}

case "$part" in
readout)
    program_on_head 2
    press "push button" "Recording" 2
    wait_window "^Interval recording" 10 >/dev/null || fail "no recorder"
    press "push button" "Start" 6
    shot 01_recording
    drop_and_reconnect
    xdotool windowactivate --sync "$(wait_window "^Interval recording" 5)" 2>/dev/null || true
    press "push button" "Start" 6
    shot 06_recording_again
    texts | grep -c "^list item" | sed "s/^/$name: recorder list items: /" || true
    ;;
positioning)
    program_on_head 3
    shot 01_page
    drop_and_reconnect
    press "push button" "Start" 4
    shot 06_new_run
    find_at "push button" "Stop" >/dev/null 2>&1 && echo "$name: a new run goes (Stop shown)"
    ;;
failed_startup)
    start_head --lose-ack 1
    pty="$device"
    greet 12
    start_program --page=1
    wait_started 01_startup || true
    snap 01_after_startup
    reconnect 02_without_greeting
    reconnect 03_with_greeting greet
    head_says drop
    start_head
    reconnect 04_answering_head greet
    ;;
report)
    positioning_cycle
    press "push button" "Report" 3
    # One cycle: the report asks whether to evaluate so few.
    find_at "push button" "OK" >/dev/null 2>&1 && press "push button" "OK" 3
    shot 01_report
    drop_head
    shot 03_lost
    start_head --motion 5 1 "$work/go2"
    reconnect 04_reconnect greet
    sleep 3
    shot 05_report_after
    press "push button" "Back" 2
    shot 06_browse
    press "push button" "Back" 2
    shot 07_cycle_buttons
    next_cycle_measures
    ;;
interface_open)
    program_on_head 3
    menu "Edit" "Configuration..." 2
    wait_window "^Configuration" 10 >/dev/null || fail "no configuration dialog"
    press "page tab" "Interface" 1
    snap 01_interface_up
    echo "$name: link up: Reconnect $(state_of Reconnect)"
    head_says drop
    for ((i = 0; i < 60; i++)); do
        [[ "$(state_of Reconnect)" == enabled ]] && break
        sleep 0.5
    done
    snap 02_interface_dropped
    echo "$name: link dropped: Reconnect $(state_of Reconnect)"
    [[ "$(state_of Reconnect)" == enabled ]] || fail "Reconnect stayed greyed"
    start_head
    press "push button" "Reconnect" 1
    greet 20
    for ((i = 0; i < 240; i++)); do
        [[ "$(state_of Apply)" == enabled ]] && break
        find_at "push button" "OK" >/dev/null 2>&1 && { snap 03_box; press "push button" "OK" 1; }
        sleep 0.5
    done
    sleep 2
    snap 03_interface_reconnected
    echo "$name: reconnected: Reconnect $(state_of Reconnect), Apply $(state_of Apply)"
    press "push button" "Cancel" 2
    shot 04_page
    ;;
service_page)
    positioning_cycle
    service_reconnect load
    next_cycle_measures
    ;;
service_connect_only)
    positioning_cycle
    service_reconnect
    press "push button" "Next" 3
    wait_text "$not_started" 10 || fail "Next over a head not started said nothing"
    snap 07_next_refused
    press "push button" "OK" 2
    snap 08_after_refusal
    find_at "push button" "Stop" >/dev/null 2>&1 && fail "Next started a cycle on a head not started"
    browse_cycles 09
    ;;
service_straightness)
    program_on_head 1
    press "push button" "Straightness" 4
    menu "Measurement" "Manual capture" 1
    press "push button" "Start" 4
    stations 3
    press "push button" "Stop" 3
    snap 01_finished
    service_reconnect load
    press "push button" "New" 3
    # A new line over one not saved: its save question, answered No.
    if wait_text "$unsaved" 3; then
        snap 07_new_asks
        press "push button" "No" 2
    fi
    press "push button" "Start" 4
    snap 08_start
    stop="$(seek state "QMX50" "push button" "Stop" || echo absent)"
    echo "$name: Stop after Start: $stop"
    [[ "$stop" == enabled ]] || fail "the new line offers no Stop"
    stations 3
    snap 09_measuring
    press "push button" "Stop" 3
    snap 10_finished
    ;;
service_velocity | service_fft | service_dynamic)
    case "$part" in
    service_velocity) page=6 ;;
    service_fft) page=11 ;;
    *) page=15 ;;
    esac
    program_on_head $page
    sampled_run 01_finished
    service_reconnect load
    # The velocity page shows the run's results: New first (its save
    # question answered No).
    if find_at "push button" "New" >/dev/null 2>&1; then
        press "push button" "New" 3
        if wait_text "$unsaved" 3; then
            snap 07_new_asks
            press "push button" "No" 2
        fi
    fi
    sampled_run 10_finished 08_start
    # The record taken after the reconnect holds data: New asks for it.
    press "push button" "New" 3
    wait_text "$unsaved" 5 || fail "the record after the reconnect holds nothing"
    snap 11_new_asks_again
    press "push button" "Cancel" 2
    ;;
service_readout)
    program_on_head 2
    snap 01_live
    service_reconnect load
    press "push button" "Recording" 2
    wait_window "^Interval recording" 10 >/dev/null || fail "no recorder"
    press "push button" "Start" 6
    # The recorder's rows are drawn, not on the accessibility bus: seen on
    # the screenshot.
    shot 07_recording
    ;;
simulator)
    start_program --page=1
    sleep 4
    for way in esc cancel close_box; do
        # The menu page's own button: each press after the first also shows
        # the main window taking input again.
        xdotool windowactivate --sync "$main" 2>/dev/null || true
        press "push button" "Configuration" 2
        dialog="$(wait_window "^Configuration" 10)" || fail "no configuration dialog (the main window blocked?)"
        press "page tab" "Interface" 1
        find_at "radio button" "Simulator" >/dev/null 2>&1 && press "radio button" "Simulator" 1
        [[ "$(state_of Reconnect)" == enabled ]] || fail "Reconnect not offered"
        press "push button" "Reconnect" 1
        for ((i = 0; i < 120; i++)); do
            [[ "$(state_of Apply)" == enabled ]] && break
            sleep 0.5
        done
        sleep 2
        wait_window "^Simulator$" 5 >/dev/null || echo "$name: $way: no simulator window after the reconnect"
        shot "01_${way}_reconnected"
        case "$way" in
        esc) keys "$dialog" Escape ;;
        cancel) press "push button" "Cancel" 1 ;;
        close_box) /usr/bin/python3 "$tools/x11_close.py" "$dialog"; sleep 1 ;;
        esac
        if wait_gone "^Configuration" 5; then
            echo "$name: $way: Configuration closed"
        else
            shot "02_${way}_stuck"
            fail "$way did not close Configuration"
        fi
        shot "02_${way}_closed"
    done
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    press "push button" "Configuration" 2
    wait_window "^Configuration" 10 >/dev/null || fail "the main window is blocked"
    shot 03_main_again
    press "push button" "Cancel" 1
    ;;
*) fail "no part $part" ;;
esac
echo "$name: $part done"
