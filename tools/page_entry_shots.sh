#!/usr/bin/env bash
# Every measuring page photographed twice, in English and in Polish (the
# settings file's "Language"), so that the two ways in can be compared:
#  1. "--page=N" for each page of the notebook that a mode leads to
#     (2-11, 14, 15): the start-up ends on that page;
#  2. from the menu page, each mode button pressed in turn (the strip's
#     arrows scroll to the buttons it hides), the page photographed, and its
#     "Menu" button pressed to come back.
# The simulated head stands in for a laser head. Screenshots:
#   <lang>_page<N>.png           by "--page=N"
#   <lang>_button_<Name>.png     by the mode button <Name>
#
#   tools/page_entry_shots.sh [build-folder] [screenshot-folder]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core, dbus-x11,
# python3-gi, gir1.2-atspi-2.0).
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
name=page_entry

if [[ "${1:-}" != "--inner" ]]; then
    build="$(realpath "${1:-build}")"
    shots="${2:-page_entry_shots}"
    mkdir -p "$shots"
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inner "$build" "$(realpath "$shots")"
fi

build="$2"
shots="$3"
exe="$build/src/app/qmx"
[[ -x "$exe" ]] || { echo "$name: no program in $build" >&2; exit 2; }
work="$(mktemp -d)"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime"
export XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/a11y.out" 2>&1 &
pids+=($!)
sleep 1

program="$work/program"
mkdir -p "$program"
cp "$exe" "$program/qmx"
for d in Languages databit.rcc Preview Office ChartPictures; do
    [[ -e "$(dirname "$exe")/$d" ]] && cp -r "$(dirname "$exe")/$d" "$program/"
done

pid=""
fail() { echo "$name: FAIL: $*" >&2; tail -20 "$work/qmx.out" >&2 || true; exit 1; }
shot() { /usr/bin/python3 "$tools/x11_shot.py" "$shots/$1.png" && echo "$name: $shots/$1.png \"$(xdotool getwindowname "$main")\""; }
wait_window() {
    local i id
    for ((i = 0; i < $2 * 10; i++)); do
        id="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 || true)"
        [[ -n "$id" ]] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
find_at() { /usr/bin/python3 "$tools/shown_texts.py" find "$pid" "$1" "$2"; }
press_at() { xdotool mousemove $1 $2 click 1; sleep "${3:-0.7}"; }
press() {
    local at
    at="$(find_at "$1" "$2")" || fail "no $1 \"$2\" shown"
    press_at $at "${3:-0.7}"
}
# A mode button's caption in the language in force ("&" left out).
caption_of() { sed -n "s/^$1\.caption=//p" "$program/Languages/$language_file" | head -n1 | tr -d '&\r'; }

start_program() {
    cd "$program"
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 ./qmx --simulator-if-no-head "$@" >"$work/qmx.out" 2>&1 &
    pid=$!
    pids+=("$pid")
    main="$(wait_window "^QMX50-3D.* - " 60)" || fail "no main window for $*"
    sleep 4
    xdotool windowactivate --sync "$main" 2>/dev/null || true
}
end_program() {
    /usr/bin/python3 "$tools/x11_close.py" "$main" || true
    for ((i = 0; i < 100; i++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# A strip button is pressed once the arrows have scrolled it into view.
press_mode_button() {
    local text at i
    text="$(caption_of "$1")"
    for ((i = 0; i < 14; i++)); do
        if at="$(find_at "push button" "$text")"; then
            press_at $at 4
            return 0
        fi
        # Right to the strip's end, then back left.
        if ((i < 7)); then press "push button" ">" 0.5; else press "push button" "<" 0.5; fi
    done
    fail "no mode button \"$text\""
}

for language in en pl; do
    language_file=Qmx50_3D_English.lng
    [[ "$language" == pl ]] && language_file=Qmx50_3D_Polski.lng
    printf '[Options]\nLanguage=%s\nType_Connection=0\nDisplay_Auto_Resolution=0\nDisplay_Width=1000\nDisplay_Height=700\n' \
        "$language" >"$program/qmx.ini"

    # ---- 1. "--page=N" -------------------------------------------------------------
    for page in 2 3 4 5 6 7 8 9 10 11 14 15; do
        start_program "--page=$page"
        shot "${language}_page${page}"
        end_program
    done

    # ---- 2. the mode buttons of the menu page --------------------------------------
    start_program
    shot "${language}_menu"
    for button in MenuLinioweBitBtn MenuPozycjonowanieBitBtn RotaryBitBtn MenuProstoliniowoscBitBtn \
        MenuPredkoscBitBtn MenuFFTBitBtn DynamicBitBtn MenuMapaPlaskosciBitBtn RownolegloscBitBtn \
        ProstopadloscBitBtn MenuPitchBitBtn MPSBitBtn CyrkulacjaBitBtn; do
        press_mode_button "$button"
        shot "${language}_button_${button}"
        press "push button" "Menu" 3
    done
    end_program
done
echo "$name: done"
