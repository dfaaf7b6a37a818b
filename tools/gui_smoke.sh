#!/usr/bin/env bash
# Smoke run of the windowed program on a virtual display, started as the
# README runs it (--simulator-if-no-head): the splash screen appears, the
# simulated head is picked (F5 when the splash still waits), the main window
# appears, the simulated reset shows the simulator window with its chart; on
# that chart a rubber band zooms, a drag from right to left undoes the zoom,
# a noise value typed into the noise edit with Enter refills the curve; a
# second copy is refused; on the menu page the carousel's arrows move its
# strip, its first button enters the velocity page with its File menu, each
# mode button enters its page (named in the window's caption) whose Menu
# button leads back, Help > About shows the About dialog, the service code
# typed on the keypad opens nothing and on the main row the service page;
# closing the main window ends the program.
# The English run (see english_run) goes through the menu page, each mode
# button and back, every menu of the positioning page, Help › About and the
# service page's Terminal and Sniffer tabs, and checks each screen's texts
# for Polish words; then the language is switched to Polish and back in the
# configuration dialog, every mode page entered after each switch, and a
# word of the other language on any screen fails the run.
# A further run finds the head emulator on a pseudo-terminal as a USB
# converter, connects to it at the start, and on the service page (opened
# by the code) the connection tab disconnects, searches and connects again;
# the ADC tab reads the converter's settings and the Wersja tab the serial
# numbers and versions; the sniffer tab's "Monitoruj" writes "out.xor" and
# "in.xor" (read back as UTF-16LE), the chart tab plots the converter's five
# values and the frame group sends a typed frame. The last run offers the
# emulator as a second-line head in its boot loader: the configuration
# dialog's firmware tab shows the firmware panel (its texts checked), which
# programs an srec_cat image into it, and the program talks to the head
# again afterwards.
#
#   tools/gui_smoke.sh [path/to/qmx] [screenshot-folder] [path/to/qmx_head_emulator]
#   GUI_SMOKE_ONLY=english tools/gui_smoke.sh ...    (the English run alone)
#   GUI_SMOKE_ONLY=readout tools/gui_smoke.sh ...    (its readout page steps alone)
#   GUI_SMOKE_ONLY=switch tools/gui_smoke.sh ...     (its language switch alone)
#   GUI_SMOKE_ONLY=firmware tools/gui_smoke.sh ...   (the firmware run alone)
#
# Needs xvfb-run and xdotool; the English run also the accessibility bus
# (at-spi2-core, dbus-x11, python3-gi, gir1.2-atspi-2.0) and is left out
# without it. Screenshots when a folder is given, with ImageMagick's
# "import" when present, else tools/x11_shot.py (splash, main, simulator,
# simulator_zoomed, simulator_unzoomed, simulator_noise, refusal,
# menu_page, carousel_right, carousel_left, velocity_file_menu,
# mode_readout, mode_rotary, mode_squareness_edit_menu, mode_pitch_yaw,
# mode_mps, menu_page_again, about, service_code_keypad, service_page; en_menu_page, en_mode_NN_*, en_menu_*,
# en_readout, en_readout_later, en_readout_unit, en_readout_kind_3d,
# en_readout_kind_velocity, en_readout_alignment, en_readout_head,
# en_readout_back_to_picture, en_readout_overspeed_a/_b, en_readout_reentered,
# en_readout_overspeed_gone, en_readout_typed_pressure, en_about, en_service_page, en_service_TerminalTabSheet,
# en_service_SnifferTabSheet, en_service_back, each with the texts shown
# beside it as en_*.txt; emulator_main, emulator_service_page,
# emulator_disconnected, emulator_connected, emulator_adc_read,
# emulator_version_read, service_sniffer_tab, service_sniffer_monitor,
# service_chart_tab, service_terminal_tab; firmware_panel, firmware_chosen,
# firmware_programmed, firmware_link_back, the texts shown beside each as
# firmware_*.txt). Without the emulator (default:
# tests/qmx_head_emulator of the program's build folder) the emulator runs
# are left out, without srec_cat or the accessibility bus the firmware run.
set -euo pipefail
# Absolute, since the runs change folder.
x11_tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [[ "${1:-}" != "--inner" ]]; then
    exe="${1:-build/src/app/qmx}"
    shots="${2:-}"
    emulator="${3:-$(dirname "$exe")/../../tests/qmx_head_emulator}"
    [[ -x "$emulator" ]] && emulator="$(realpath "$emulator")" || emulator=""
    [[ -x "$exe" ]] || { echo "gui_smoke: no program at $exe" >&2; exit 2; }
    command -v xvfb-run >/dev/null || { echo "gui_smoke: xvfb-run missing" >&2; exit 2; }
    command -v xdotool >/dev/null || { echo "gui_smoke: xdotool missing" >&2; exit 2; }
    [[ -z "$shots" ]] || { mkdir -p "$shots"; shots="$(realpath "$shots")"; }
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inner "$(realpath "$exe")" "$shots" "$emulator"
fi

exe="$2"
shots="${3:-}"
emulator="${4:-}"
tools="$(dirname "$(realpath "$0")")"
work="$(mktemp -d)"
# The English run's buses, ended with the run.
a11y_pids=()
trap 'kill "${a11y_pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
# A private lock folder, so a copy running on the desktop does not interfere.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb

shot() {
    [[ -n "$shots" ]] || return 0
    mkdir -p "$shots"
    if command -v import >/dev/null; then
        import -window root "$shots/$1.png"
    else
        /usr/bin/python3 "$tools/x11_shot.py" "$shots/$1.png"
    fi && echo "gui_smoke: screenshot $shots/$1.png"
}

# Waits up to $2 seconds for a visible window whose name matches $1.
wait_window() {
    local name="$1" limit="$2" i id
    for ((i = 0; i < limit * 10; i++)); do
        id="$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n1 || true)"
        if [[ -n "$id" ]]; then echo "$id"; return 0; fi
        sleep 0.1
    done
    return 1
}

# The end of the last run: the English run's faults fail the whole.
english_failed=""
finish() {
    [[ -z "$english_failed" ]] || { echo "gui_smoke: FAIL: English run: $english_failed" >&2; exit 1; }
    echo "gui_smoke: PASS"
    exit 0
}

pid=""
fail() { echo "gui_smoke: FAIL: $*" >&2; cat "$work"/qmx*.out >&2 || true; kill "$pid" 2>/dev/null || true; exit 1; }
# With the head emulator and its greeter running.
greeter="" emu=""
fail2() { kill "$greeter" "$emu" 2>/dev/null || true; fail "$@"; }

# The text of "KEY" in [SECTION] of a language file.
lng_text() {
    awk -F= -v s="[$3]" -v k="$2" '$0 == s {f = 1; next} /^\[/ {f = 0}
        f && $1 == k {sub(/^[^=]*=/, ""); sub(/\r$/, ""); print; exit}' "$1"
}

# Closes a window as the desktop's close box does (WM_DELETE_WINDOW).
close_window() {
    /usr/bin/python3 "$x11_tools/x11_close.py" "$1"
}

# The accessibility bus, through which tools/shown_texts.py finds controls
# by their texts and lists the texts shown: whether this machine has it,
# and a session bus of its own with it, ended by their process ids.
a11y_launcher="/usr/libexec/at-spi-bus-launcher"
a11y_present() {
    [[ -x "$a11y_launcher" ]] && command -v dbus-launch >/dev/null &&
        /usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null
}
a11y_up() {
    eval "$(dbus-launch --sh-syntax)"
    a11y_pids+=("$DBUS_SESSION_BUS_PID")
    "$a11y_launcher" --launch-immediately >"$work/a11y.out" 2>&1 &
    a11y_pids=("$!" "${a11y_pids[@]}")
    sleep 1
}
a11y_down() {
    kill "${a11y_pids[@]}" 2>/dev/null || true
    a11y_pids=()
    unset DBUS_SESSION_BUS_ADDRESS DBUS_SESSION_BUS_PID
}

# ---- the English run: every page, menu and dialog the operator meets --------------------
# The program in a folder of its own, set to English and an 800 × 600
# window. The controls are found by their texts (the English language file's
# captions) in the program's accessibility tree, which also yields the texts
# each screen shows: tools/shown_texts.py checks them for Polish words. The
# menu page and every menu, each mode button and the way back from its page
# to the menu page, Help › About, and the service page (opened by its code)
# with its Terminal and Sniffer tabs, each with a screenshot ("en_*") and
# the texts shown ("en_*.txt" beside it). A page with no way back, or a
# Polish word on an English screen, fails the run at its end; the steps
# after a dead end go on after a restart.
english_run() {
    if ! a11y_present; then
        echo "gui_smoke: no accessibility bus (at-spi2-core, dbus-x11, gir1.2-atspi-2.0); the English run is left out"
        return 0
    fi
    local program="$work/english" texts_dir="$work/english_texts" allow="$tools/../tests/app/test_window_texts.cpp"
    mkdir -p "$program" "$texts_dir"
    [[ -z "$shots" ]] || texts_dir="$shots"
    cp "$exe" "$program/qmx"
    for d in Languages databit.rcc Preview Office; do
        [[ -e "$(dirname "$exe")/$d" ]] && cp -r "$(dirname "$exe")/$d" "$program/"
    done
    local lng="$program/Languages/Qmx50_3D_English.lng"
    [[ -f "$lng" ]] || fail "no English language file next to the program"
    [[ -f "$allow" ]] || fail "no allow-list at $allow"
    a11y_up
    local dead_ends=() polish=() missing=() title menu_title
    # The English text of a control: "KEY" of the language file's [SECTION].
    en() { lng_text "$lng" "$1" "${2:-MainForm}"; }
    start_english() {
        printf '[Options]\nLanguage=en\nType_Connection=0\nDisplay_Auto_Resolution=0\nDisplay_Width=800\nDisplay_Height=600\n' \
            >"$program/qmx.ini"
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program/qmx" --simulator-if-no-head >>"$work/qmx_en.out" 2>&1 &
        pid=$!
        # The caption names the menu page once the start-up has ended.
        main="$(wait_window "QMX50-3D.* - " 60)" || fail "English: the start-up did not end on the menu page"
        # The simulated reset shows the simulator window: waited for, so it
        # does not appear in the middle of a step.
        wait_window "^Simulator$" 30 >/dev/null || true
        sleep 1
        focus_main
        menu_title="$(xdotool getwindowname "$main")"
    }
    end_english() {
        close_window "$main"
        for ((i = 0; i < 150; i++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        if kill -0 "$pid" 2>/dev/null; then fail "English: program still running 15 s after the close"; fi
        set +e
        wait "$pid"
        local rc=$?
        set -e
        echo "gui_smoke: English: program ended, exit code $rc"
        [[ $rc -eq 0 ]] || fail "English: exit code $rc"
    }
    focus_main() {
        xdotool windowraise "$main" 2>/dev/null || true
        xdotool windowfocus --sync "$main" 2>/dev/null || true
        sleep 0.3
    }
    # The texts shown now, checked; the Simulator window is a developer's
    # tool with the texts it was designed with and is left out.
    # The language the screens are to show: en, or pl after a switch.
    shown=en
    check_texts() {
        local rc=0
        /usr/bin/python3 "$tools/shown_texts.py" texts "$pid" --skip Simulator --check "$program/Languages" "$allow" \
            --shown "$shown" >"$texts_dir/$1.txt" 2>&1 || rc=$?
        if [[ $rc -ne 0 ]]; then
            grep '^POLISH\|^ENGLISH' "$texts_dir/$1.txt" | sed "s|^|gui_smoke: $1: |" >&2 || cat "$texts_dir/$1.txt" >&2
            polish+=("$1")
        fi
        echo "gui_smoke: $1: $(grep -vc '^POLISH\|^ENGLISH\|^UNKNOWN' "$texts_dir/$1.txt") texts shown, $(grep -c '^POLISH\|^ENGLISH' "$texts_dir/$1.txt" || true) words of the other language"
    }
    # Clicks the shown control of that role and text.
    press() {
        local at
        at="$(/usr/bin/python3 "$tools/shown_texts.py" find "$pid" "$1" "$2")" || return 1
        xdotool mousemove $at click 1
        sleep 0.7
    }
    shown() { /usr/bin/python3 "$tools/shown_texts.py" find "$pid" "$1" "$2" >/dev/null; }
    # The menu page is up when its first and its fourth mode button show.
    on_menu_page() {
        shown "push button" "$(en MenuLinioweBitBtn.caption)" && shown "push button" "$(en RotaryBitBtn.caption)"
    }
    # Waits up to $2 seconds for the menu page ("menu") or another page
    # ("other"); the caption is in $title then.
    wait_page() {
        local i
        for ((i = 0; i < $2 * 4; i++)); do
            if [[ "$1" == menu ]]; then on_menu_page && break
            else on_menu_page || break; fi
            sleep 0.25
        done
        title="$(xdotool getwindowname "$main" 2>/dev/null || true)"
        [[ $i -lt $(($2 * 4)) ]]
    }
    # Back to the menu page as the operator would: Esc, else the page's
    # Menu button.
    back_to_menu() {
        focus_main
        xdotool key Escape
        wait_page menu 3 && return 0
        press "push button" "Menu" 2>/dev/null && wait_page menu 3 && return 0
        return 1
    }
    # Brings the mode button with that caption into the carousel's strip.
    show_mode_button() {
        local k
        shown "push button" "$1" && return 0
        for k in 1 2 3 4 5 6; do
            press "push button" ">" || break
            shown "push button" "$1" && return 0
        done
        for k in 1 2 3 4 5 6 7 8; do
            press "push button" "<" || break
            shown "push button" "$1" && return 0
        done
        return 1
    }

    # ---- the language switched both ways without a restart: to Polish in
    # the configuration dialog, every mode page entered, then back to
    # English and every page again ("sw_pl_*", "sw_en_*"); a word of the
    # other language on any screen fails the run. The controls are found by
    # the texts of the language shown.
    language_switch_run() {
        english_lng="$lng" polish_lng="$program/Languages/Qmx50_3D_Polski.lng" switch_faults=()
        # The dialog's step that failed is named; the dialog is closed then.
        switch_step() {
            press "$1" "$2" && return 0
            echo "gui_smoke: language switch: no $1 \"$2\"" >&2
            /usr/bin/python3 "$tools/shown_texts.py" texts "$pid" >"$texts_dir/switch_dead_end.txt" 2>&1 || true
            xdotool key Escape
            sleep 0.5
            return 1
        }
        switch_language() {
            focus_main
            press "push button" "$(en MenuKonfiguracjaBitBtn.caption)" || return 1
            sleep 1.5
            switch_step "page tab" "$(en OgolneTabSheet.caption KonfiguracjaForm)" || return 1
            # The language list's entries show as check boxes to the bus.
            press "radio button" "$1" 2>/dev/null || switch_step "check box" "$1" || return 1
            switch_step "push button" "$(en ZastosujButton.caption KonfiguracjaForm)" || return 1
            lng="$2"
            shown="$3"
            wait_page menu 5
        }
        walk_pages() {
            local n=0 key caption name
            sleep 0.5
            shot "$1_menu_page"
            check_texts "$1_menu_page"
            for key in "${mode_keys[@]}"; do
                n=$((n + 1))
                caption="$(en "$key.caption")"
                name="$1_mode_$(printf %02d $n)_${key%BitBtn}"
                if ! show_mode_button "$caption" || ! press "push button" "$caption" || ! wait_page other 5; then
                    switch_faults+=("$1: no page entered by \"$caption\"")
                    continue
                fi
                sleep 0.5
                echo "gui_smoke: switched: \"$caption\" shows \"$title\""
                shot "$name"
                check_texts "$name"
                back_to_menu || { switch_faults+=("$1: no way back from \"$caption\""); return 1; }
            done
        }
        if switch_language Polski "$polish_lng" pl; then
            echo "gui_smoke: switched to Polish: \"$title\""
            walk_pages sw_pl
            if switch_language English "$english_lng" en; then
                echo "gui_smoke: switched back to English: \"$title\""
                walk_pages sw_en
            else
                switch_faults+=("no switch back to English")
            fi
        else
            switch_faults+=("no switch to Polish")
        fi
        lng="$english_lng"
        shown=en
    }
    local english_lng switch_faults=() mode_keys=(MenuLinioweBitBtn MenuPozycjonowanieBitBtn MenuProstoliniowoscBitBtn RotaryBitBtn
        MenuPredkoscBitBtn MenuFFTBitBtn DynamicBitBtn MenuMapaPlaskosciBitBtn RownolegloscBitBtn ProstopadloscBitBtn
        MenuPitchBitBtn MPSBitBtn)

    start_english
    echo "gui_smoke: English: main window \"$menu_title\""
    if [[ "${GUI_SMOKE_ONLY:-}" == switch ]]; then
        language_switch_run
        end_english
        a11y_down
        [[ ${#switch_faults[@]} -eq 0 && ${#polish[@]} -eq 0 ]] ||
            english_failed="language switch: ${switch_faults[*]} ${polish[*]}"
        return 0
    fi
    shot en_menu_page
    check_texts en_menu_page

    # ---- the readout page: the reading moves, the unit button, the kinds,
    # the alignment chart with the head's XY readings and the head mode
    readout_run() {
        local caption at
        caption="$(en MenuLinioweBitBtn.caption)"
        show_mode_button "$caption" || fail "English: no mode button \"$caption\""
        press "push button" "$caption"
        wait_page other 5 || fail "English: \"$caption\" left the menu page as it was"
        echo "gui_smoke: English: readout page \"$title\""
        sleep 1.5
        shot en_readout
        check_texts en_readout
        sleep 1
        shot en_readout_later
        press "push button" "$(en LinioweWyswietlaczJednostkaButton.caption)" ||
            fail "English: no unit button on the readout page"
        sleep 1
        shot en_readout_unit
        # The kinds: the type list's next entries, chosen as the operator does.
        local kind
        for kind in 3d velocity; do
            at="$(/usr/bin/python3 "$tools/shown_texts.py" find "$pid" "combo box" "$(en InfoDyst Strings)" 2>/dev/null ||
                /usr/bin/python3 "$tools/shown_texts.py" find "$pid" "combo box" "$(en InfoDyst3D Strings)")" ||
                fail "English: no type list on the readout page"
            xdotool mousemove $at click 1
            sleep 0.5
            xdotool key Down Return
            sleep 1.5
            shot "en_readout_kind_$kind"
            check_texts "en_readout_kind_$kind"
        done
        at="$(/usr/bin/python3 "$tools/shown_texts.py" find "$pid" "combo box" "$(en InfoPred Strings)")" ||
            fail "English: the type list does not show velocity"
        xdotool mousemove $at click 1
        sleep 0.5
        xdotool key Up Up Return
        sleep 1
        press "check box" "$(en LiniowePomiarXYCheckBox.caption)" || fail "English: no alignment box on the readout page"
        sleep 2
        shot en_readout_alignment
        press "check box" "$(en LiniowePomiarXYCheckBox.caption)"
        sleep 1
        press "check box" "$(en LiniowePomiarXYZCheckBox.caption)" || fail "English: no head box on the readout page"
        sleep 1.5
        shot en_readout_head
        check_texts en_readout_head
        press "check box" "$(en LiniowePomiarXYZCheckBox.caption)"
        sleep 1
        shot en_readout_back_to_picture
        # The state bar: the simulated head reports overspeed, the bar's
        # Velocity panel blinks (two shots half a blink apart), and a click
        # on that panel enters the page again.
        if press "check box" "predkosc"; then
            sleep 1.2
            shot en_readout_overspeed_a
            sleep 0.5
            shot en_readout_overspeed_b
            local geo w h
            geo="$(xdotool getwindowgeometry --shell "$main")"
            w="$(sed -n 's/^WIDTH=//p' <<<"$geo")"
            h="$(sed -n 's/^HEIGHT=//p' <<<"$geo")"
            focus_main
            # Panel 3 of five equal panels, on the bar at the window's foot.
            xdotool mousemove --window "$main" $((w * 7 / 10)) $((h - 8)) click 1
            sleep 1.5
            shot en_readout_reentered
            press "check box" "predkosc"
            sleep 1.5
            shot en_readout_overspeed_gone
        else
            echo "gui_smoke: English: no simulator overspeed box, state bar steps left out"
        fi
        # The environment inputs: a typed pressure in place of the sensor's.
        local pressure
        for pressure in "$(en LinioweWiCisnienieCheckBox.caption)" "$(en LinioweCisnienieCheckBox.caption)"; do
            if press "check box" "$pressure"; then
                sleep 1
                shot en_readout_typed_pressure
                check_texts en_readout_typed_pressure
                press "check box" "$pressure"
                break
            fi
        done
        back_to_menu || { dead_ends+=("$caption"); shot en_readout_dead_end; }
    }
    readout_run
    if [[ "${GUI_SMOKE_ONLY:-}" == readout ]]; then
        end_english
        a11y_down
        [[ ${#dead_ends[@]} -eq 0 && ${#polish[@]} -eq 0 ]] || english_failed="readout: ${dead_ends[*]} ${polish[*]}"
        return 0
    fi

    # ---- each mode button, then back to the menu page
    local n=0 key caption
    for key in "${mode_keys[@]}"; do
        n=$((n + 1))
        caption="$(en "$key.caption")"
        [[ -n "$caption" ]] || fail "English: no text for $key in the language file"
        show_mode_button "$caption" || fail "English: no mode button \"$caption\" on the menu page"
        press "push button" "$caption"
        wait_page other 5 || fail "English: \"$caption\" left the menu page as it was"
        sleep 0.5
        echo "gui_smoke: English: \"$caption\" shows \"$title\""
        local name="en_mode_$(printf %02d $n)_${key%BitBtn}"
        shot "$name"
        check_texts "$name"
        if back_to_menu; then
            echo "gui_smoke: English: back on the menu page from \"$caption\""
        else
            echo "gui_smoke: English: DEAD END: no way back from \"$caption\" (neither Esc nor a Menu button); restarting" >&2
            dead_ends+=("$caption")
            shot "${name}_dead_end"
            end_english
            start_english
        fi
    done

    # ---- every menu of the positioning page, and Help › About
    caption="$(en MenuPozycjonowanieBitBtn.caption)"
    show_mode_button "$caption" && press "push button" "$caption"
    wait_page other 5 || fail "English: \"$caption\" left the menu page as it was"
    sleep 0.5
    for key in PlikMenuItem EdycjaMenuItem PomiarMenuItem WidokMenuItem PomocMenuItem; do
        caption="$(en "$key.caption")"
        if ! press "menu item" "$caption"; then
            echo "gui_smoke: English: the positioning page shows no menu \"$caption\""
            continue
        fi
        sleep 0.3
        echo "gui_smoke: English: menu \"$caption\" opened"
        shot "en_menu_${key%MenuItem}"
        check_texts "en_menu_${key%MenuItem}"
        xdotool key Escape
        sleep 0.3
        xdotool key Escape
        sleep 0.3
    done
    press "menu item" "$(en PomocMenuItem.caption)" || fail "English: no Help menu on the positioning page"
    press "menu item" "$(en OProgramieMenuItem.caption)" || fail "English: no About item in the Help menu"
    caption="$(en AboutForm.caption AboutForm)"
    local about about_name
    about_name="^$(printf '%s' "$caption" | sed 's/[].[*^$\\]/\\&/g')\$"
    if about="$(wait_window "$about_name" 5)"; then
        sleep 0.5
        echo "gui_smoke: English: Help › About shows \"$(xdotool getwindowname "$about")\""
        shot en_about
        check_texts en_about
        xdotool windowfocus --sync "$about" 2>/dev/null || true
        xdotool key Escape
        sleep 0.5
        if xdotool search --onlyvisible --name "$about_name" >/dev/null 2>&1; then
            echo "gui_smoke: English: Esc left the about window open; its close button closes it"
            press "push button" "$(en ZamknijButton.caption AboutForm)" || fail "English: the about window has no close button"
        fi
    else
        echo "gui_smoke: English: MISSING: Help › About opened no \"$caption\" window" >&2
        missing+=("Help › About")
        shot en_about_missing
        xdotool key Escape
        sleep 0.3
        xdotool key Escape
        sleep 0.3
    fi
    if back_to_menu; then
        echo "gui_smoke: English: back on the menu page from the positioning page"
    else
        echo "gui_smoke: English: DEAD END on the positioning page; restarting" >&2
        [[ " ${dead_ends[*]} " == *" $(en MenuPozycjonowanieBitBtn.caption) "* ]] || dead_ends+=("$(en MenuPozycjonowanieBitBtn.caption)")
        end_english
        start_english
    fi

    # ---- the service page, opened by its code, with its Terminal and Sniffer tabs
    focus_main
    xdotool key 4 7 1 2 0 5 8 3
    wait_page other 5 || fail "English: the service code opened no service page"
    sleep 0.5
    echo "gui_smoke: English: the service code shows \"$title\""
    shot en_service_page
    check_texts en_service_page
    for key in SerwisTerminalTabSheet SerwisSnifferTabSheet; do
        caption="$(en "$key.caption")"
        press "page tab" "$caption" || fail "English: no \"$caption\" tab on the service page"
        sleep 0.5
        echo "gui_smoke: English: the service page's \"$caption\" tab"
        shot "en_service_${key#Serwis}"
        check_texts "en_service_${key#Serwis}"
    done
    # The service page's Back button leads to the menu page.
    press "push button" "$(en SerwisWrocButton.caption)" || fail "English: no Back button on the service page"
    if wait_page menu 3; then
        echo "gui_smoke: English: the service page's Back button leads to the menu page"
        shot en_service_back
    else
        echo "gui_smoke: English: DEAD END: the service page's Back button left the page as it was" >&2
        dead_ends+=("the service page")
    fi

    language_switch_run
    end_english
    a11y_down
    local problems=""
    [[ ${#dead_ends[@]} -eq 0 ]] || problems+="; no way back to the menu page from: ${dead_ends[*]}"
    [[ ${#polish[@]} -eq 0 ]] || problems+="; words of the other language shown on: ${polish[*]}"
    [[ ${#switch_faults[@]} -eq 0 ]] || problems+="; language switch: ${switch_faults[*]}"
    [[ ${#missing[@]} -eq 0 ]] || problems+="; missing: ${missing[*]}"
    if [[ -n "$problems" ]]; then
        english_failed="${problems#; }"
        echo "gui_smoke: English run FAILED: $english_failed" >&2
    else
        echo "gui_smoke: English run passed"
    fi
}

# ---- the firmware run: programming into the emulator's boot loader -------------------
# A second-line head ("Tavik ZNR") on the pseudo-terminal. The menu page's
# configuration button opens the configuration dialog, whose firmware tab
# (shown while such a head is attached) holds the firmware panel; the
# controls are found by their texts in the language the settings beside the
# program name. The panel's texts are listed (firmware_*.txt beside the
# screenshots) and checked against the language file: its open and start
# buttons and the re-power box, then the status after the image is chosen
# and after the programming. An srec_cat image is chosen in the open dialog
# and programmed; every programming ends with the reconnect, after which the
# dialog's Cancel closes it. The loader's memory is checked by the
# emulator's report, and the program talks to the head again afterwards.
firmware_run() {
    if ! command -v srec_cat >/dev/null; then
        echo "gui_smoke: no srec_cat; the firmware run is left out"
        return 0
    fi
    if ! a11y_present; then
        echo "gui_smoke: no accessibility bus; the firmware run is left out"
        return 0
    fi
    local lng=English texts_dir="${shots:-$work}" fw_blocks pty i rc report after
    grep -qx 'Language=pl' "$(dirname "$exe")/qmx.ini" 2>/dev/null && lng=Polski
    lng="$(dirname "$exe")/Languages/Qmx50_3D_$lng.lng"
    [[ -f "$lng" ]] || fail "no language file $lng"
    fw_text() { lng_text "$lng" "$1" "${2:-KonfiguracjaForm}"; }
    fw_find() { /usr/bin/python3 "$tools/shown_texts.py" find "$pid" "$1" "$2"; }
    fw_press() {
        local at
        at="$(fw_find "$1" "$2")" || fail2 "no $1 \"$2\" shown"
        xdotool mousemove $at click 1
        sleep "${3:-0.7}"
    }
    # The texts shown now into firmware_NAME.txt; each further argument
    # ("ROLE: TEXT", the text as the language file has it, without "&") is
    # to be among them.
    fw_texts() {
        local name="firmware_$1" want
        shift
        /usr/bin/python3 "$tools/shown_texts.py" texts "$pid" --skip Simulator >"$texts_dir/$name.txt" 2>&1 ||
            fail2 "$name: the program's texts could not be read"
        for want in "$@"; do
            grep -qxF -- "${want//&/}" "$texts_dir/$name.txt" ||
                fail2 "$name: \"${want//&/}\" is not shown (see $texts_dir/$name.txt)"
            echo "gui_smoke: $name: shows \"${want//&/}\""
        done
    }
    # Waits up to $2 seconds for "ROLE: TEXT" among the texts shown.
    fw_wait_text() {
        local k
        for ((k = 0; k < $2; k++)); do
            /usr/bin/python3 "$tools/shown_texts.py" texts "$pid" --skip Simulator 2>/dev/null | grep -qxF -- "$1" && return 0
            sleep 1
        done
        return 1
    }

    head -c 3000 /dev/urandom >"$work/fw.bin"
    srec_cat "$work/fw.bin" -binary -offset 0xFF00 -o "$work/fw.mcs" -Intel -obs=64 -line-termination=crlf
    fw_blocks="$(grep -c '^:......00' "$work/fw.mcs")"
    mkfifo "$work/emu3.ctl"
    "$emulator" --pty --loader --control "$work/emu3.ctl" >"$work/emu3.out" 2>"$work/emu3.err" &
    emu=$!
    exec 7>"$work/emu3.ctl"
    pty=""
    for ((i = 0; i < 50; i++)); do
        pty="$(sed -n 's/^PTY //p' "$work/emu3.out" | head -n1)"
        [[ -n "$pty" ]] && break
        sleep 0.1
    done
    [[ -n "$pty" ]] || fail2 "the emulator gave no pseudo-terminal"
    greet() { ( for ((i = 0; i < $1; i++)); do echo reset >&7; sleep 1; done ) & greeter=$!; }
    a11y_up
    greet 10
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QMX_EXTRA_DEVICES="$pty=Tavik ZNR emulated" "$exe" >"$work/qmx3.out" 2>&1 &
    pid=$!
    main="$(wait_window "QMX50-3D" 30)" || fail2 "no main window with the emulated second-line head"
    # The greetings end before the loader is entered (a reset would cut it short).
    wait "$greeter" 2>/dev/null || true
    sleep 1
    xdotool windowraise "$main" 2>/dev/null || true
    xdotool windowfocus --sync "$main" 2>/dev/null || true
    fw_press "push button" "$(fw_text MenuKonfiguracjaBitBtn.caption MainForm)" 1.5
    local dialog_name
    dialog_name="^$(fw_text KonfiguracjaForm.caption)\$"
    dialog="$(wait_window "$dialog_name" 10)" || fail2 "the configuration button opened no configuration dialog"
    # Nothing is picked in the interface tab's search list: the reconnect that
    # ends the programming opens the head used last.
    # The last tab lies past the dialog's tab row: its arrows scroll the row
    # to its end first.
    for ((i = 0; i < 16; i++)); do
        [[ "$(/usr/bin/python3 "$tools/shown_texts.py" seek "$pid" state "$(fw_text KonfiguracjaForm.caption)" \
            "push button" "Scroll Right" 2>/dev/null)" == enabled ]] || break
        fw_press "push button" "Scroll Right" 0.3
    done
    fw_press "page tab" "$(fw_text AktualizacjaTabSheet.caption)" 1
    echo "gui_smoke: configuration dialog $dialog, its \"$(fw_text AktualizacjaTabSheet.caption)\" tab chosen"
    shot firmware_panel
    fw_texts panel "page tab: $(fw_text AktualizacjaTabSheet.caption)" \
        "push button: $(fw_text KonfProgramOtworzButton.caption)" \
        "push button: $(fw_text KonfProgramStartButton.caption)" \
        "check box: $(fw_text KonfReprogramCheckBox.caption)"
    fw_press "push button" "$(fw_text KonfProgramOtworzButton.caption)" 1.5
    xdotool type --delay 20 "$work/fw.mcs"
    xdotool key Return
    sleep 1
    echo "gui_smoke: image $work/fw.mcs chosen ($fw_blocks data records)"
    shot firmware_chosen
    # An Intel HEX image (':' first) is the FPGA's.
    fw_texts chosen "push button: Program FPGA"
    fw_press "push button" "Program FPGA" 0.5
    echo "gui_smoke: programming started"
    # The reconnect's start-up takes the head's greeting.
    fw_wait_text "text: $(lng_text "$lng" ProgramStatusSukces Strings)" 30 ||
        fail2 "the panel did not report the programming's end (see $texts_dir/firmware_programmed.txt)"
    greet 8
    shot firmware_programmed
    fw_texts programmed "text: $(lng_text "$lng" ProgramStatusSukces Strings)" "text: Tavik ZNR emulated"
    # The panel's connection line reads "System ready" once the head has
    # started up again.
    fw_wait_text "text: $(lng_text "$lng" InfoSysOk Strings)" 30 || fail2 "the head's link did not come back after the programming"
    sleep 1
    shot firmware_link_back
    fw_texts link_back "text: $(lng_text "$lng" InfoSysOk Strings)"
    fw_press "push button" "$(fw_text AnulujButton.caption)" 1
    xdotool search --onlyvisible --name "$dialog_name" >/dev/null 2>&1 && fail2 "the configuration dialog did not close"
    echo "gui_smoke: the configuration dialog closed"
    kill "$greeter" 2>/dev/null || true
    close_window "$main"
    for ((i = 0; i < 150; i++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then fail2 "program still running 15 s after the close"; fi
    set +e
    wait "$pid"
    rc=$?
    set -e
    a11y_down
    echo quit >&7 || true
    exec 7>&-
    wait "$emu" 2>/dev/null || true
    report="$(grep '^loader' "$work/emu3.err" || true)"
    echo "gui_smoke: emulator: $report"
    [[ $rc -eq 0 ]] || fail "exit code $rc"
    [[ "$report" == "loader done, kind 2, data blocks $fw_blocks, bytes 3000,"* ]] || fail "the loader did not take the image"
    after="${report##* }"
    [[ "$after" -gt 0 ]] || fail "the program did not talk to the head after the programming"
    echo "gui_smoke: firmware programmed, the link came back ($after command bytes after the loading)"
}

if [[ "${GUI_SMOKE_ONLY:-}" == firmware ]]; then
    [[ -n "$emulator" ]] || fail "no head emulator for the firmware run"
    cd "$work"
    firmware_run
    finish
fi
if [[ "${GUI_SMOKE_ONLY:-}" == english || "${GUI_SMOKE_ONLY:-}" == readout || "${GUI_SMOKE_ONLY:-}" == switch ]]; then
    cd "$work"
    english_run
    finish
fi

cd "$work"
"$exe" --simulator-if-no-head >"$work/qmx.out" 2>&1 &
pid=$!

# The splash screen is borderless and has no title: take the program's first
# visible window.
splash=""
for ((i = 0; i < 100; i++)); do
    splash="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1 || true)"
    [[ -n "$splash" ]] && break
    sleep 0.1
done
[[ -n "$splash" ]] || fail "no splash window"
geometry="$(xdotool getwindowgeometry "$splash" | tr '\n' ' ')"
echo "gui_smoke: splash window $splash: $geometry"
shot splash

# Without a head the simulator is chosen by itself; F5 picks it otherwise.
if ! main="$(wait_window "QMX50-3D" 5)"; then
    xdotool windowfocus --sync "$splash" 2>/dev/null || true
    xdotool key F5
    echo "gui_smoke: F5 pressed"
    main="$(wait_window "QMX50-3D" 30)" || fail "no main window after F5"
fi
echo "gui_smoke: main window $main: \"$(xdotool getwindowname "$main")\""
sleep 1
shot main

# The simulated reset shows the simulator window; its chart (client 8,8,
# 400 x 330) holds the circularity curve.
sim="$(wait_window "^Simulator$" 30)" || fail "no simulator window after the simulated reset"
echo "gui_smoke: simulator window $sim: $(xdotool getwindowgeometry "$sim" | tr '\n' ' ')"
xdotool windowraise "$sim" 2>/dev/null || true
xdotool windowfocus --sync "$sim" 2>/dev/null || true
sleep 1
shot simulator
# Drags with the left button inside the chart, in window coordinates.
drag() {
    xdotool mousemove --window "$sim" "$1" "$2" mousedown 1
    local k
    for k in 1 2 3 4 5 6 7 8; do
        xdotool mousemove --window "$sim" $(($1 + ($3 - $1) * k / 8)) $(($2 + ($4 - $2) * k / 8))
        sleep 0.05
    done
    xdotool mouseup 1
    sleep 1
}
drag 120 90 300 240
echo "gui_smoke: rubber band dragged (zoom)"
shot simulator_zoomed
drag 300 240 120 90
echo "gui_smoke: dragged right to left (undo zoom)"
shot simulator_unzoomed
# The noise edit (client 504,36): its text replaced, Enter rebuilds the tables.
xdotool mousemove --window "$sim" 548 46 click 1
sleep 0.3
xdotool key ctrl+a
xdotool type "40"
xdotool key Return
sleep 1
echo "gui_smoke: noise 40 entered"
shot simulator_noise

# A second copy must refuse to start.
"$exe" >"$work/second.out" 2>&1 &
second=$!
box="$(wait_window "^Error$" 10)" || { kill "$second" 2>/dev/null; fail "second copy showed no refusal"; }
echo "gui_smoke: second copy shows \"$(xdotool getwindowname "$box")\""
shot refusal
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key Return 2>/dev/null || true
for ((i = 0; i < 50; i++)); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$second" 2>/dev/null; then kill "$second"; fail "second copy still running"; fi
set +e
wait "$second"
rc2=$?
set -e
[[ $rc2 -ne 0 ]] || fail "second copy exited with 0"
echo "gui_smoke: second copy refused, exit code $rc2"

# The menu page: no menu, two rows of mode buttons, the carousel's strip of
# three between its arrows. Positions follow the page's layout for the
# window's width (V = (width - 80) div 4, arrows V div 3 wide, strip
# buttons W = (3V - 2V div 3) div 3 wide and 8 apart, their row at 260..350;
# the menu page leaves the menu bar empty).
xdotool windowraise "$main" 2>/dev/null || true
xdotool windowfocus --sync "$main" 2>/dev/null || true
sleep 0.5
read -r mw mh < <(xdotool getwindowgeometry "$main" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
v=$(((mw - 80) / 4))
arrow=$((v / 3))
strip=$(((3 * v - 2 * v / 3) / 3))
row=305
shot menu_page
click_at() { xdotool mousemove --window "$main" "$1" "$2" click 1; sleep 0.3; }
for k in 1 2 3 4 5 6 7; do click_at $((3 * v + 48 - arrow / 2)) "$row"; done
echo "gui_smoke: carousel moved right seven times (stops at its last position)"
shot carousel_right
click_at $((16 + arrow / 2)) "$row"
echo "gui_smoke: carousel moved left once"
shot carousel_left
for k in 1 2 3 4 5; do click_at $((16 + arrow / 2)) "$row"; done
# Position 0: the strip's first button is the velocity page's.
click_at $((16 + arrow + 8 + strip / 2)) "$row"
sleep 0.5
xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool key alt+f
sleep 0.5
echo "gui_smoke: velocity page entered from the strip, its File menu opened"
shot velocity_file_menu
# The first Escape closes the menu, the second leaves the menu bar, which
# otherwise keeps the keys that follow (as on other desktops).
xdotool key Escape
sleep 0.3
xdotool key Escape
sleep 0.3

# Every mode button leads to its page, which the window's caption names,
# and the page's Menu button back to the menu page. Each page places the
# button where its layout has room: clicked where a page shares its
# mnemonic with another button (flatness: "Measure"), else pressed by its
# mnemonic (Alt+M, which no menu bar uses). On the velocity page Help >
# About shows the About dialog.
caption_has() { [[ "$(xdotool getwindowname "$main")" == *"$1"* ]]; }
declare -A menu_button_at=([flatness]="740 540" [parallelism]="740 540" [squareness]="740 540")
back_to_menu() {
    xdotool windowfocus --sync "$main" 2>/dev/null || true
    if [[ -n "${menu_button_at[$1]:-}" ]]; then click_at ${menu_button_at[$1]}; else xdotool key alt+m; fi
    local i
    for ((i = 0; i < 12; i++)); do caption_has " - Main menu" && return 0; sleep 0.25; done
    shot "dead_end_$1"
    fail "the $1 page's Menu button did not lead back: \"$(xdotool getwindowname "$main")\""
}
back_to_menu velocity
carousel=0
carousel_to() {
    while ((carousel < $1)); do click_at $((3 * v + 48 - arrow / 2)) "$row"; carousel=$((carousel + 1)); done
    while ((carousel > $1)); do click_at $((16 + arrow / 2)) "$row"; carousel=$((carousel - 1)); done
}
# r0..r3: the first row; s0..s8: the strip, the carousel moved to show it.
mode_button() {
    local i p
    case "$1" in
        r*) i=${1#r}; click_at $((16 + i * (v + 16) + v / 2)) 180 ;;
        s*) i=${1#s}; p=$((i < 6 ? i : 6)); carousel_to "$p"
            click_at $((16 + arrow + 8 + (i - p) * (strip + 8) + strip / 2)) "$row" ;;
    esac
    sleep 0.5
}
while IFS=: read -r button page caption; do
    mode_button "$button"
    caption_has " - $caption" || fail "the $page button led to \"$(xdotool getwindowname "$main")\""
    echo "gui_smoke: $page page: \"$(xdotool getwindowname "$main")\""
    case "$page" in
        readout|rotary|pitch_yaw|mps) shot "mode_$page" ;;
        squareness)
            xdotool key alt+e
            sleep 0.5
            shot mode_squareness_edit_menu
            xdotool key Escape
            sleep 0.3
            xdotool key Escape
            sleep 0.3 ;;
    esac
    back_to_menu "$page"
done <<'MODES'
r0:readout:Linear measurements
r1:positioning:Linear positioning - Method:
r2:straightness:Straightness - Method:
r3:rotary:Rotary positioning - Method:
s0:velocity:Velocity measurement
s1:fft:FFT analysis
s2:dynamic:Dynamic measurement
s3:flatness:Flatness map - untitled
s4:parallelism:Parallelism - untitled
s5:squareness:Squareness - untitled
s6:pitch_yaw:Straightness - Method: Pitch/yaw
s7:mps:Multi-axis positioning (MPS) - untitled
s8:circularity:FFT analysis
MODES
shot menu_page_again
mode_button s0
xdotool key alt+h
sleep 0.5
xdotool key Return
about="$(wait_window "^About" 10)" || fail "Help > About showed no About dialog"
sleep 0.5
echo "gui_smoke: Help > About shows \"$(xdotool getwindowname "$about")\""
shot about
close_window "$about"
sleep 0.5
xdotool search --onlyvisible --name "^About" >/dev/null 2>&1 && fail "the About dialog did not close"
back_to_menu velocity
carousel_to 0

# The service code: on the keypad it opens nothing, on the main row it opens
# the service page (the window sees keys before the focused control).
xdotool key KP_4 KP_7 KP_1 KP_2 KP_0 KP_5 KP_8 KP_3
sleep 1
shot service_code_keypad
xdotool key 4 7 1 2 0 5 8 3
sleep 1
echo "gui_smoke: service code typed on the keypad, then on the main row"
shot service_page


# The service page offers no menu: closing the window ends the program.
close_window "$main"
for ((i = 0; i < 150; i++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then fail "program still running 15 s after the close"; fi
set +e
wait "$pid"
rc=$?
set -e
echo "gui_smoke: program ended, exit code $rc"
[[ $rc -eq 0 ]] || fail "exit code $rc"
[[ -f "$(dirname "$exe")/qmx.ini" ]] && echo "gui_smoke: settings file written next to the program"

cd "$work"
english_run

# ---- second run: the head emulator on a pseudo-terminal ---------------------------
if [[ -z "$emulator" ]]; then
    echo "gui_smoke: no head emulator; the connection tab run is left out"
    finish
fi
mkfifo "$work/emu.ctl"
"$emulator" --pty --control "$work/emu.ctl" >"$work/emu.out" 2>&1 &
emu=$!
# Held open for writing, so the emulator's control channel stays up.
exec 7>"$work/emu.ctl"
pty=""
for ((i = 0; i < 50; i++)); do
    pty="$(sed -n 's/^PTY //p' "$work/emu.out" | head -n1)"
    [[ -n "$pty" ]] && break
    sleep 0.1
done
[[ -n "$pty" ]] || { kill "$emu"; fail "the emulator gave no pseudo-terminal"; }
echo "gui_smoke: head emulator on $pty"
# A pty has no DTR: while the program starts, each reset it makes reaches the
# emulator through its control channel (a greeting a second).
( for ((i = 0; i < 12; i++)); do echo reset >&7; sleep 1; done ) &
greeter=$!
QMX_EXTRA_DEVICES="$pty=QMX50 emulated" "$exe" >"$work/qmx2.out" 2>&1 &
pid=$!
# The one device found is connected at once and the head starts up.
main="$(wait_window "QMX50-3D" 30)" || fail2 "no main window with the emulated head"
sleep 8
echo "gui_smoke: main window with the emulated head: \"$(xdotool getwindowname "$main")\""
shot emulator_main
xdotool windowraise "$main" 2>/dev/null || true
xdotool windowfocus --sync "$main" 2>/dev/null || true
sleep 0.5
xdotool key 4 7 1 2 0 5 8 3
sleep 1
shot emulator_service_page
# The connection tab (its controls in window coordinates: the tab row on
# top, the controls below it).
tab=${TAB_ROW:-80}
click_at() { xdotool mousemove --window "$main" "$1" "$2" click 1; sleep 0.5; }
click_at $((276 + 50)) $((tab + 52 + 14))    # disconnect
sleep 2
echo "gui_smoke: disconnected on the connection tab"
shot emulator_disconnected
click_at $((16 + 20)) $((tab + 40 + 10))     # RS / Bluetooth: list and search offered
click_at $((436 + 50)) $((tab + 14 + 14))    # search
click_at $((16 + 20)) $((tab + 16 + 10))     # USB again
click_at $((168 + 50)) $((tab + 52 + 14))    # connect
sleep 3
echo "gui_smoke: connected again on the connection tab"
shot emulator_connected
# The head's settings tabs (the tab row at TABS_Y; ADC and Wersja by their
# places in it): the ADC tab's "Czytaj" fills the converter's seven edits,
# the Wersja tab's read fills the serial numbers and the three versions.
tabs_y=${TABS_Y:-69}
click_at 165 "$tabs_y"                       # ADC
click_at $((460 + 35)) $((tab + 50 + 13))    # Czytaj
sleep 1
echo "gui_smoke: converter settings read on the ADC tab"
shot emulator_adc_read
click_at 376 "$tabs_y"                       # Wersja
click_at $((16 + 100)) $((tab + 16 + 13))    # Czytaj numery i wersje
sleep 1
echo "gui_smoke: serial numbers and versions read on the Wersja tab"
shot emulator_version_read

# ---- the service page's monitoring tools (sniffer, chart and terminal tabs)
# Their tabs' headers in the tab row (window coordinates); the controls on a
# tab below it as on the connection tab.
header=${TAB_HEADER_ROW:-$((tab - 12))}
sniffer_x=${SNIFFER_TAB_X:-609}
chart_x=${CHART_TAB_X:-551}
terminal_x=${TERMINAL_TAB_X:-486}
logs_dir="$(dirname "$exe")"
rm -f "$logs_dir/out.xor" "$logs_dir/in.xor"
click_at "$sniffer_x" "$header"
shot service_sniffer_tab
click_at $((8 + 8)) $((tab + 30 + 10))      # "Zapisz do pliku"
click_at $((178 + 8)) $((tab + 140 + 10))   # "Dane"
click_at $((8 + 8)) $((tab + 8 + 10))       # "Monitoruj": both logs open
shot service_sniffer_monitor
click_at "$chart_x" "$header"
click_at $((512 + 8)) $((tab + 166 + 10))   # "Wyświetlaj wykres": a read-out every 200 ms
sleep 6
echo "gui_smoke: the chart tab plots the converter's read-outs"
shot service_chart_tab
click_at "$terminal_x" "$header"
click_at $((4 + 8)) $((tab + 270 + 10))              # "Wyświetlaj dane"
# A typed frame: sent by Enter in its edit as "Wyslij" does.
send_typed() {
    click_at "$1" $((tab + 4 + 20 + 10))             # "SYS", "ADC" or "DSP"
    click_at $((414 + 100 + 30)) $((tab + 4 + 42 + 12))  # "Komenda [8b]"
    xdotool key End BackSpace BackSpace BackSpace BackSpace
    xdotool type "$2"
    xdotool key Return
    sleep 1
}
send_typed $((414 + 60 + 10)) 46                     # ADC 46: the converter's version
send_typed $((414 + 8 + 10)) 50                      # SYS 50: the distance stream
sleep 1
echo "gui_smoke: frames typed into the frame group were sent; the terminal shows the data frames"
shot service_terminal_tab
send_typed $((414 + 8 + 10)) 51                      # SYS 51: the stream off
click_at "$sniffer_x" "$header"
click_at $((8 + 8)) $((tab + 8 + 10))       # "Monitoruj" off: both logs closed
for log in out.xor in.xor; do
    [[ -s "$logs_dir/$log" ]] || fail2 "the monitor wrote no $log"
    lines="$(/usr/bin/python3 -c '
import codecs, sys
data = open(sys.argv[1], "rb").read()
assert not data.startswith(codecs.BOM_UTF16_LE), "byte-order mark"
text = codecs.decode(data, "utf-16-le")
assert text.endswith("\r\n")
print(len(text.split("\r\n")) - 1)' "$logs_dir/$log")" || fail2 "$log is no UTF-16LE text"
    echo "gui_smoke: the monitor wrote $log: $lines lines of UTF-16LE text"
done
kill "$greeter" 2>/dev/null || true
close_window "$main"
for ((i = 0; i < 150; i++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then fail2 "program still running 15 s after the close"; fi
set +e
wait "$pid"
rc=$?
set -e
echo quit >&7 || true
exec 7>&-
wait "$emu" 2>/dev/null || true
echo "gui_smoke: second run ended, exit code $rc"
[[ $rc -eq 0 ]] || fail "exit code $rc"
grep -q "emulated" "$(dirname "$exe")/qmx.ini" && echo "gui_smoke: the emulated head's name is saved"

firmware_run
finish
