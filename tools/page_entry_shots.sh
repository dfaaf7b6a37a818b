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
name=page_entry default_shots=page_entry_shots build_folder=1 a11y=1 chart_pictures=1
source "$tools/program_session.sh" "$@"

# A screenshot, and the main window's title it shows.
page_shot() { shot "$1"; echo "$name: \"$(xdotool getwindowname "$main")\""; }
press_at() { xdotool mousemove $1 $2 click 1; sleep "${3:-0.7}"; }
# A mode button's caption in the language in force ("&" left out).
caption_of() { sed -n "s/^$1\.caption=//p" "$program/Languages/$language_file" | head -n1 | tr -d '&\r'; }

# The program up with a page's name in its title.
open_program() {
    start_program "$@"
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
    write_settings "$language"

    # ---- 1. "--page=N" -------------------------------------------------------------
    for page in 2 3 4 5 6 7 8 9 10 11 14 15; do
        open_program "--page=$page"
        page_shot "${language}_page${page}"
        end_program
    done

    # ---- 2. the mode buttons of the menu page --------------------------------------
    open_program
    page_shot "${language}_menu"
    for button in MenuLinioweBitBtn MenuPozycjonowanieBitBtn RotaryBitBtn MenuProstoliniowoscBitBtn \
        MenuPredkoscBitBtn MenuFFTBitBtn DynamicBitBtn MenuMapaPlaskosciBitBtn RownolegloscBitBtn \
        ProstopadloscBitBtn MenuPitchBitBtn MPSBitBtn CyrkulacjaBitBtn; do
        press_mode_button "$button"
        page_shot "${language}_button_${button}"
        press "push button" "Menu" 3
    done
    end_program
done
echo "$name: done"
