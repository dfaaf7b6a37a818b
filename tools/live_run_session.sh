# Sourced by the live shot scripts: the program on a virtual display against
# the head emulator on a pseudo-terminal, in English, on the positioning page
# with its main window up. The script sets `name` (its messages' prefix) and
# `default_shots` (its screenshot folder) first and sources this with its own
# arguments:
#
#   name=chart_editor_axis default_shots=chart_editor_axis_shots
#   source "$tools/live_run_session.sh" "$@"
#
# Afterwards: what tools/program_session.sh gives ($work, $program, $shots,
# fail, shot, wait_window, keys, find_at, press, click_in, ...), $main (the
# main window), $pid (the program), $emu (the emulator, waiting for
# "$work/go") and press_in, start_run, wait_run_end and
# open_chart_editor (which sets $editor). Needs xvfb-run, xdotool and the
# accessibility bus (at-spi2-core, dbus-x11, python3-gi, gir1.2-atspi-2.0).

build_folder=1 a11y=1 chart_pictures=1
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"

# A press in the chart editor (or the window whose title starts with $4).
press_in() {
    local at
    at="$(seek find "${4:-Editing }" "$1" "$2")" || fail "no $1 \"$2\" shown in \"${4:-Editing }\""
    xdotool mousemove $at click 1
    sleep "${3:-0.7}"
}
# "Start" pressed and the emulated machine let go.
start_run() {
    press "push button" "Start" 3
    touch "$work/go"
}
# A run started, its chart given FIRST_WAIT seconds (default 8) of points,
# and the chart editor opened on its Data page.
run_into_editor_data() {
    start_run
    sleep "${FIRST_WAIT:-8}"
    open_chart_editor
    press_in "page tab" "Data" 2
}
# Until the run has ended ("Repeat" shown), at most two minutes.
wait_run_end() {
    local i
    for ((i = 0; i < 120; i++)); do
        find_at "push button" "Repeat" >/dev/null 2>&1 && return 0
        sleep 1
    done
}
# The editor opened by a double click on the live chart, which fills the
# display tab left of its value table; sets $editor.
open_chart_editor() {
    click_in "$main" "${CHART_X:-300}" "${CHART_Y:-330}" 2
    editor="$(wait_window "^Editing " 10)" || fail "no editor after the double click"
    sleep 1
    xdotool windowfocus --sync "$editor" 2>/dev/null || true
}

# The head emulator's machine waits for "go".
start_emulator --motion 5 1 "$work/go"
# EDITOR_OPTIONS: the chart editor's stored options the run starts with.
if [[ -n "${EDITOR_OPTIONS:-}" ]]; then
    mkdir -p "$XDG_CONFIG_HOME/qmx"
    printf '%b' "$EDITOR_OPTIONS" >"$XDG_CONFIG_HOME/qmx/chart_editor.ini"
fi
start_program --page=3
sleep 8
xdotool windowactivate --sync "$main" 2>/dev/null || true
