#!/usr/bin/env bash
# A straightness line keeps its optics, on the built-in simulator on a virtual
# display, in English:
#   b   an angular line measured by hand (stations taken with Space), shown
#       in Edit › Measurement table; Configuration › Straightness › Wollaston
#       › Apply asks the line's save question. Cancel leaves the line and the
#       method: File › Save as writes variant "1"; asked again, Yes writes it
#       (variant "1" again) and the page starts afresh. Both files are read
#       back with the independent model (tests/modes/run/straightness_dt4.py).
#   sq  the squareness page's Edit › Squareness...: a Wollaston file with
#       "horizontal" chosen and a pitch/yaw file are refused with the page's
#       words; a Wollaston file read as vertical leaves "horizontal" disabled.
#
#   tools/line_optics_shots.sh [build-folder] [screenshot-folder] [PART]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core, dbus-x11,
# python3-gi, gir1.2-atspi-2.0). AXIS2_DX: the second "Browse..." button's
# distance right of the first (376 on the 1280-pixel display).
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
name=line_optics default_shots=line_optics_shots build_folder=1 a11y=1 chart_pictures=1
settings='Straightness_Method=0\n'
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"
parts="${4:-b sq}"
py="$tools/../tests/modes/run/straightness_dt4.py"
unsaved="$(en InfoPomNieZap)"

configuration_wollaston() {
    menu "Edit" "Configuration..." 2
    dlg="$(wait_window "^Configuration" 10)" || fail "no configuration dialog"
    sleep 1
    press "page tab" "Straightness" 1
    # The method group paints its own items: Wollaston by its place.
    xdotool mousemove "${WOLLASTON_X:-196}" "${WOLLASTON_Y:-266}" click 1
    sleep 1
    shot "$1_configuration"
    press "push button" "Apply" 2
}
save_as() {
    menu "File" "Save as..." 2
    machine_data_if_asked
    wait_button "Save" 10 || fail "no save dialog"
    xdotool key ctrl+a
    xdotool type --delay 20 "$work/$1"
    xdotool key Return
    sleep 3
    machine_data_question
}
variant() { /usr/bin/python3 "$py" read "$1" | head -n1; }

for part in $parts; do
    case "$part" in
    b)
        start_program --page=7
        sleep 6
        xdotool windowactivate --sync "$main" 2>/dev/null || true
        press "push button" "Start" 3
        for i in 1 2 3 4 5; do xdotool key space; sleep 1; done
        press "push button" "Stop" 3
        shot b01_results
        menu "Edit" "Measurement table" 2
        shot b02_table
        configuration_wollaston b03
        wait_text "$unsaved" 10 || fail "no save question on the method change"
        shot b04_question
        press "push button" "Cancel" 2
        wait_gone "^Configuration" 5 || true
        shot b05_cancel_kept
        save_as kept
        [[ -f "$work/kept.dt4" ]] || fail "no file kept.dt4"
        echo "$name: kept.dt4 variant $(variant "$work/kept.dt4")"
        /usr/bin/python3 "$py" read "$work/kept.dt4" | tee "${shots:-$work}/kept_points.txt"
        shot b06_saved
        configuration_wollaston b07
        # Saved now: nothing to ask, the page starts afresh under Wollaston.
        sleep 2
        shot b08_afresh
        grep -E '^Straightness_Method=' "$program/qmx.ini" || true
        kill "$pid" 2>/dev/null || true
        sleep 2
        ;;
    sq)
        /usr/bin/python3 "$py" write "$work/x.dt4" 3 0,0,0 50,3.5,1 100,4,-2 150,-1,3 200,6,0
        /usr/bin/python3 "$py" write "$work/woll.dt4" 2 0,0,0 40,-2,0 80,1.5,0 120,0.5,0
        /usr/bin/python3 "$py" write "$work/pitch.dt4" 40 0,0,0 40,1200,0 80,-800,0 120,300,0
        start_program --page=10
        open_squareness_dialog
        browse() {
            local at bx by
            at="$(/usr/bin/python3 "$tools/shown_texts.py" find "$pid" "push button" "Browse...")" || fail "no browse button"
            if [[ $1 == 2 ]]; then read -r bx by <<<"$at"; at="$((bx + ${AXIS2_DX:-376})) $((by + ${AXIS2_DY:-0}))"; fi
            xdotool mousemove $at click 1
            sleep 2
            xdotool type --delay 30 "$work/$2"
            xdotool key Return
            sleep 2
        }
        # The second axis' choice: the first axis' place moved right.
        axis2_choice() {
            local at bx by
            at="$(/usr/bin/python3 "$tools/shown_texts.py" find "$pid" "radio button" "$1")" || fail "no $1 choice"
            read -r bx by <<<"$at"
            xdotool mousemove $((bx + ${AXIS2_DX:-376})) $((by + ${AXIS2_DY:-0})) click 1
        }
        browse 1 x.dt4
        # Axis 2 horizontal, then a Wollaston file: refused.
        axis2_choice "horizontal"
        sleep 1
        browse 2 woll.dt4
        shot sq01_wollaston_horizontal_refused
        press "push button" "OK" 2
        shot sq02_after_refusal
        # A pitch/yaw file: refused.
        browse 2 pitch.dt4
        shot sq03_pitch_yaw_refused
        press "push button" "OK" 2
        # The Wollaston file as vertical: read, the horizontal choice disabled.
        axis2_choice "vertical"
        sleep 1
        browse 2 woll.dt4
        shot sq04_wollaston_vertical
        kill "$pid" 2>/dev/null || true
        sleep 2
        ;;
    *) fail "no part $part" ;;
    esac
done
echo "$name: done"
