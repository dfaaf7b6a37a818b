#!/usr/bin/env bash
# Dialogs left over a number their field refuses, on the built-in simulator
# on a virtual display: the velocity chart's "Y axis" range (both "Auto"
# off, the maximum typed over), the straightness page's Edit › "Base
# length..." and Edit › "Configuration..." › Positioning › "Minimum distance
# between points", each with "0" and with "-" typed and then left by Esc,
# by Enter and by its close box. Esc and the close box close the dialog
# with no message; Enter keeps it up with the range message over it and the
# text as typed (the message's OK, then Esc, closes it). The program must
# live through every one: a walk that loses it ends with FAIL.
#
#   tools/dialog_refused_close_shots.sh [build-folder] [screenshot-folder]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core, dbus-x11,
# python3-gi, gir1.2-atspi-2.0).
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
name=dialog_refused_close default_shots=dialog_refused_close_shots build_folder=1 a11y=1 chart_pictures=1
source "$tools/program_session.sh" "$@"

alive() { kill -0 "$pid" 2>/dev/null || fail "the program is gone ($1)"; }
# The program's shown window that is neither the main window nor the
# simulator's (a dialog without a title), waited for up to $1 seconds.
new_window() {
    local i id t
    for ((i = 0; i < $1 * 10; i++)); do
        for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
            [[ "$id" == "$main" ]] && continue
            t="$(xdotool getwindowname "$id" 2>/dev/null || true)"
            [[ "$t" == Simulator* ]] && continue
            echo "$id"
            return 0
        done
        sleep 0.1
    done
    return 1
}
# Leaves dialog $1 (title pattern $2) by way $3 after the field took text
# $4; shots named $5_*. The field has the focus and its text is selected.
leave() {
    local dlg="$1" title="$2" way="$3" text="$4" tag="$5"
    xdotool key End $(printf "BackSpace %.0s" $(seq 14))
    sleep 0.3
    xdotool type --delay 80 -- "$text"
    sleep 0.7
    shot "${tag}_1_typed"
    case "$way" in
        esc) xdotool key Escape ;;
        enter) xdotool key Return ;;
        closebox) /usr/bin/python3 "$tools/x11_close.py" "$dlg" ;;
    esac
    sleep 2
    alive "$tag"
    shot "${tag}_2_after_$way"
    if [[ "$way" == enter ]]; then
        shown "$title" || fail "$tag: Enter closed the dialog over a refused text"
        # The message's OK, then the dialog still up with the text as typed.
        xdotool key Return
        sleep 1.5
        alive "$tag"
        shot "${tag}_3_after_message"
        keys "$dlg" Escape
        sleep 1.5
    fi
    wait_gone "$title" 5 || fail "$tag: the dialog did not close"
    alive "$tag"
    # No message left behind over the main window.
    if find_at "push button" "OK" >/dev/null 2>&1; then
        shot "${tag}_4_message_left"
        fail "$tag: a message came after the dialog closed"
    fi
    echo "$name: $tag closed, the program lives"
}

# ---- the velocity chart's Y axis range
if [[ -z "${SKIP_AXIS:-}" ]]; then
start_program --page=6
for i in $(seq 40); do xdotool getwindowname "$main" | grep -q -i "velocity" && break; sleep 0.5; done
sleep 2
n=0
for text in 0 -; do
    for way in esc enter closebox; do
        n=$((n + 1))
        xdotool windowactivate --sync "$main" 2>/dev/null || true
        sleep 0.5
        eval "$(xdotool getwindowgeometry --shell "$main")"
        xdotool mousemove $((X + ${CHART_X:-300})) $((Y + ${CHART_Y:-330})) click 3
        sleep 1
        xdotool key y
        dlg="$(wait_window "axis range" 10)" || fail "no axis range dialog"
        sleep 1
        # Both ends fixed ("Auto" off; nothing is applied, so each opening
        # shows them automatic again).
        click_in "$dlg" "${AUTO_X:-227}" "${MAX_Y:-54}"
        click_in "$dlg" "${AUTO_X:-227}" "${MIN_Y:-89}"
        click_in "$dlg" "${MAX_X:-114}" "${MAX_Y:-54}"
        tag="$(printf 'a%02d_yaxis_%s_%s' "$n" "$([[ $text == - ]] && echo minus || echo zero)" "$way")"
        leave "$dlg" "axis range" "$way" "$text" "$tag"
    done
done

/usr/bin/python3 "$tools/x11_close.py" "$main" || true
sleep 2
kill "$pid" 2>/dev/null || true
sleep 1
fi

# ---- the straightness page: Base length, Configuration
start_program --page=7
for i in $(seq 40); do xdotool getwindowname "$main" | grep -q -i "straightness" && break; sleep 0.5; done
sleep 2
n=0
[[ -n "${SKIP_BASE:-}" ]] ||
for text in 0 -; do
    for way in esc enter closebox; do
        n=$((n + 1))
        menu "Edit" "Base length..." 2
        dlg="$(new_window 10)" || fail "no base length dialog"
        sleep 0.5
        click_in "$dlg" 70 52
        tag="$(printf 'b%02d_base_length_%s_%s' "$n" "$([[ $text == - ]] && echo minus || echo zero)" "$way")"
        leave "$dlg" "id:$dlg" "$way" "$text" "$tag"
    done
done
n=0
for text in 0 -; do
    for way in esc enter closebox; do
        n=$((n + 1))
        menu "Edit" "Configuration..." 2
        dlg="$(wait_window "^Configuration" 10)" || fail "no configuration dialog"
        sleep 1
        press "page tab" "Positioning" 1
        # The field of "Minimum distance between points", at its place on the tab.
        click_in "$dlg" "${FIELD_X:-350}" "${FIELD_Y:-274}"
        sleep 0.5
        tag="$(printf 'c%02d_configuration_%s_%s' "$n" "$([[ $text == - ]] && echo minus || echo zero)" "$way")"
        leave "$dlg" "^Configuration" "$way" "$text" "$tag"
    done
done
echo "$name: OK"
/usr/bin/python3 "$tools/x11_close.py" "$main" || true
sleep 2
kill "$pid" 2>/dev/null || true
