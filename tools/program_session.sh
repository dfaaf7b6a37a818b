# Sourced by the scripts that photograph the running program on a virtual
# display: the program copied into a work folder with its data beside it and
# a settings file, started on the built-in simulator or against the head
# emulator on a pseudo-terminal. The script sets first:
#
#   tools          the tools folder
#   name           its messages' prefix
#   default_shots  its screenshot folder when none is given ("": no
#                  screenshots unless one is given)
#   build_folder=1 when its first argument is a build folder (default
#                  "build") rather than the program (default
#                  "build/src/app/qmx"); needed for the head emulator
#   language       the settings' "Language" (default en)
#   settings       further "[Options]" lines, "\n" after each
#   pdf_printer=1  a PDF printer as the only printer: QMX_PDF_PRINTER prints
#                  into "$work/printed.pdf" (otherwise it is unset)
#   a11y=1         the accessibility bus, for find_at and press
#   chart_pictures=1  the chart pictures (ChartPictures) beside the program too
#   xvfb_options   further options of the virtual display (e.g. "-dpi 96")
#   shot_prefix    put before each screenshot's name
#
# and sources this with its own arguments ([program or build folder]
# [screenshot folder] [more...]; the script runs again inside xvfb-run with
# "--inner" and the same arguments):
#
#   tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
#   name=chart_editor_program default_shots=""
#   source "$tools/program_session.sh" "$@"
#   start_program --page=3
#
# Afterwards: $work, $program (the copied program), $exe, $build (build
# folder only), $shots, $pids (killed on exit) and
#   fail MESSAGE (with a screenshot "fail" and the program's last output),
#   shot NAME, snap NAME (the screenshot and the texts shown beside it),
#   wait_window TITLE SECONDS, shown WINDOW, wait_gone WINDOW SECONDS,
#   keys WINDOW KEY...,
#   raise_keys WINDOW KEY..., find_at ROLE TEXT, press ROLE TEXT [PAUSE],
#   click_in WINDOW X Y [CLICKS], title, texts, wait_button TEXT [SECONDS],
#   menu MENU ITEM [PAUSE], mode_button TEXT, line_selector LINE,
#   lamp PANEL (a click on the state bar's lamp), service_code,
#   en KEY [SECTION], file_dialog_enter TITLE FILE,
#   seek find|state|checked TITLE ROLE TEXT (queries of the windows whose
#   title starts with TITLE), wait_text TEXT [SECONDS],
#   machine_data_question [SHOT], machine_data_if_asked [SHOT],
#   three_axes [SHOT],
#   read_points FILE, write_points FILE NEW-FILE CYCLES-JSON,
#   write_settings [LANGUAGE],
#   start_emulator EMULATOR-ARGS... (sets $emu and $pty; its control on
#   descriptor 7),
#   start_program ARGS... (sets $pid and $main; on the emulator's
#   pseudo-terminal when started, else on the simulator).
# Needs xvfb-run and xdotool; with a11y=1 also at-spi2-core, dbus-x11,
# python3-gi and gir1.2-atspi-2.0.

if [[ "${1:-}" != "--inner" ]]; then
    if [[ -n "${build_folder:-}" ]]; then
        target="$(realpath "${1:-build}")"
        exe="$target/src/app/qmx"
    else
        target="${1:-build/src/app/qmx}"
        exe="$target"
    fi
    [[ -x "$exe" ]] || { echo "$name: no program at $exe" >&2; exit 2; }
    shots="${2:-${default_shots:-}}"
    [[ -z "$shots" ]] || { mkdir -p "$shots"; shots="$(realpath "$shots")"; }
    exec xvfb-run -a -s "-screen 0 1280x1024x24${xvfb_options:+ $xvfb_options}" \
        "$0" --inner "$(realpath "$target")" "$shots" "${@:3}"
fi

if [[ -n "${build_folder:-}" ]]; then
    build="$2"
    exe="$build/src/app/qmx"
else
    exe="$2"
fi
shots="$3"
work="$(mktemp -d)"
pids=()
pid=""
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime"
export XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
if [[ -n "${pdf_printer:-}" ]]; then
    export QMX_PDF_PRINTER="QMX PDF=$work/printed.pdf"
else
    unset QMX_PDF_PRINTER
fi
if [[ -n "${a11y:-}" ]]; then
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    eval "$(dbus-launch --sh-syntax)"
    pids+=("$DBUS_SESSION_BUS_PID")
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/a11y.out" 2>&1 &
    pids+=($!)
    sleep 1
fi

program="$work/program"
mkdir -p "$program"
cp "$exe" "$program/qmx"
for d in Languages databit.rcc Preview Office ${chart_pictures:+ChartPictures}; do
    [[ -e "$(dirname "$exe")/$d" ]] && cp -r "$(dirname "$exe")/$d" "$program/"
done
[[ -d "$program/Languages" ]] || { mkdir -p "$program/Languages"; cp "$tools"/../data/Languages/*.lng "$program/Languages/"; }
write_settings() {
    printf '[Options]\nLanguage=%s\nType_Connection=0\nDisplay_Auto_Resolution=0\nDisplay_Width=1000\nDisplay_Height=700\n%b' \
        "${1:-${language:-en}}" "${settings:-}" >"$program/qmx.ini"
}
write_settings

shot() {
    [[ -n "$shots" ]] || return 0
    local file="$shots/${shot_prefix:-}$1.png"
    /usr/bin/python3 "$tools/x11_shot.py" "$file" && echo "$name: $file"
}
fail() {
    echo "$name: FAIL: $*" >&2
    shot fail 2>/dev/null || true
    tail -20 "$work/qmx.out" >&2 || true
    exit 1
}
wait_window() {
    local i id
    for ((i = 0; i < $2 * 10; i++)); do
        id="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 || true)"
        [[ -n "$id" ]] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
# Whether window $1 shows: a title pattern, or "id:WINDOW" for one of the
# program's windows without a title.
shown() {
    if [[ "$1" == id:* ]]; then
        xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -qx "${1#id:}"
    else
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1
    fi
}
# Until window $1 (as for shown) has gone; false after $2 seconds.
wait_gone() {
    local i
    for ((i = 0; i < $2 * 10; i++)); do
        shown "$1" || return 0
        sleep 0.1
    done
    return 1
}
# Keys to a window given the focus; raise_keys brings it to the front
# (or, where it cannot, gives it the focus).
keys() {
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    send_keys "${@:2}"
}
raise_keys() {
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1" 2>/dev/null || true
    send_keys "${@:2}"
}
send_keys() {
    xdotool key --delay 150 "$@"
    sleep 0.8
}
find_at() { /usr/bin/python3 "$tools/shown_texts.py" find "$pid" "$1" "$2"; }
press() {
    local at
    at="$(find_at "$1" "$2")" || fail "no $1 \"$2\" shown"
    xdotool mousemove $at click 1
    sleep "${3:-0.7}"
}
# A click at (x, y) of a window's client area, N clicks (default 1).
click_in() {
    local win="$1" x="$2" y="$3" n="${4:-1}"
    eval "$(xdotool getwindowgeometry --shell "$win")"
    xdotool mousemove $((X + x)) $((Y + y)) click --repeat "$n" --delay 80 1
    sleep 1
}
# The main window's title.
title() { xdotool getwindowname "$main"; }
# The texts shown, the simulator's window left out.
texts() { /usr/bin/python3 "$tools/shown_texts.py" texts "$pid" --skip Simulator; }
# Screenshot $1 and the texts shown beside it ($1.txt).
snap() {
    shot "$1"
    [[ -z "$shots" ]] || texts >"$shots/${shot_prefix:-}$1.txt" 2>&1 || true
}
# The English text of the language files' key $1 in section $2 (default
# MainForm).
en() {
    awk -F= -v s="[${2:-MainForm}]" -v k="$1" '$0 == s {f = 1; next} /^\[/ {f = 0}
        f && $1 == k {sub(/^[^=]*=/, ""); sub(/\r$/, ""); print; exit}' "$program/Languages/Qmx50_3D_English.lng"
}
# The save question up: its screenshot $1 and texts, then Cancel.
cancel_question() {
    local box unsaved
    unsaved="$(en InfoPomNieZap Strings)"
    box="$(wait_window "^Information$|^Warning$|^Question$|^Attention$|^Caution$" 10)" || fail "$1: no question"
    sleep 0.5
    wait_text "$unsaved" 5 || fail "$1: not the save question"
    snap "$1"
    xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box" 2>/dev/null || true
    xdotool key Escape
    sleep 1.5
}
# From the flatness page the program was started on (--page=10): Menu, the
# Squareness mode, Edit > Squareness...; sets dlg to the dialog's window.
open_squareness_dialog() {
    local i
    for i in $(seq 40); do xdotool getwindowname "$main" | grep -q -i "flatness\|map" && break; sleep 0.5; done
    sleep 2
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    sleep 1
    press "push button" "Menu" 2
    for i in 1 2 3 4; do find_at "push button" "Squareness" >/dev/null 2>&1 && break; press "push button" ">" 1; done
    press "push button" "Squareness" 3
    keys "$main" alt+e
    sleep 1
    press "menu item" "Squareness..." 2
    dlg="$(wait_window "^Squareness of axes$" 10)" || fail "no squareness dialog"
}
# Waits for a shown push button $1; false after $2 seconds (default 10).
wait_button() {
    local i
    for ((i = 0; i < ${2:-10} * 2; i++)); do
        find_at "push button" "$1" >/dev/null 2>&1 && return 0
        sleep 0.5
    done
    return 1
}
# Main-window menu $1 opened and its item $2 pressed, then a pause of $3 s.
menu() {
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    press "menu item" "$1" 1
    press "menu item" "$2" "${3:-1.5}"
}
# A click on lamp $1 of the state bar over the page's information line
# (0 link, 1 laser, 2 signal, 3 velocity, 4 rotary table): five panels,
# each a fifth wide.
lamp() {
    eval "$(xdotool getwindowgeometry --shell "$main")"
    xdotool mousemove $((X + WIDTH * (2 * $1 + 1) / 10)) $((Y + HEIGHT - 33)) click 1
    sleep 1.5
}
# The service code typed on the main window's keyboard row.
service_code() {
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    xdotool key --delay 120 4 7 1 2 0 5 8 3
    sleep 2
}
# A mode button of the menu page, the carousel turned until it shows.
mode_button() {
    local i
    for ((i = 0; i < 6; i++)); do
        find_at "push button" "$1" >/dev/null 2>&1 && { press "push button" "$1" 3; return 0; }
        press "push button" ">" 0.7
    done
    fail "no mode button \"$1\""
}
# Queries limited to the windows whose title starts with TITLE:
#   seek find|state|checked TITLE ROLE TEXT
seek() { /usr/bin/python3 "$tools/shown_texts.py" seek "$pid" "$@"; }
# Until a text showing holds $1; false after $2 s (default 10).
wait_text() {
    local i
    for ((i = 0; i < ${2:-10} * 2; i++)); do
        texts 2>/dev/null | grep -qF "$1" && return 0
        sleep 0.5
    done
    return 1
}
# The points of a positioning file (one axis), as JSON: per cycle its points
# as target, forward and backward value as the file holds them (None where
# not measured).
read_points() {
    /usr/bin/python3 - "$1" <<'EOF'
import json, struct, sys
data = open(sys.argv[1], "rb").read()
at = 1187
cycles, = struct.unpack_from("<i", data, at); at += 4
out = []
for c in range(cycles):
    points, = struct.unpack_from("<i", data, at); at += 4
    cycle = []
    for p in range(points):
        target, xa, xr = struct.unpack_from("<3d", data, at); at += 24
        cycle.append([target, xa, None if xr >= 1e14 else xr])
    out.append(cycle)
print(json.dumps(out))
EOF
}
# A file of the same header holding the cycles given as JSON (as read_points
# prints them).
write_points() {
    /usr/bin/python3 - "$1" "$2" "$3" <<'EOF'
import json, struct, sys
head = open(sys.argv[1], "rb").read()[:1187]
cycles = json.loads(sys.argv[3])
out = bytearray(head) + struct.pack("<i", len(cycles))
for c in cycles:
    out += struct.pack("<i", len(c))
    for target, xa, xr in c:
        out += struct.pack("<3d", target, xa, 1e15 if xr is None else xr)
open(sys.argv[2], "wb").write(bytes(out))
EOF
}
# A line selector of the flatness page (1..8): the two columns of the group
# under the layout picture.
line_selector() {
    local n=$(($1 - 1))
    click_in "$main" $((20 + 88 * (n % 2))) $((320 + 22 * (n / 2)))
}
# The method picture a method button of the configuration dialog (window
# $1) shows: the program's shown window of the picture's size, or one made
# smaller to keep clear of the buttons, any but the known ones. Prints its
# id; false when there is none.
method_picture() {
    local id title picture=""
    for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        [[ "$id" == "$main" || "$id" == "$1" ]] && continue
        title="$(xdotool getwindowname "$id" 2>/dev/null || true)"
        [[ "$title" == Simulator* || "$title" == QMX50* || "$title" == Configuration* ]] && continue
        eval "$(xdotool getwindowgeometry --shell "$id")"
        (( WIDTH >= 300 && HEIGHT >= 150 )) && picture="$id"
    done
    [[ -n "$picture" ]] && echo "$picture"
}
# A file dialog titled $1 up: its file name replaced by $2 and accepted,
# until the dialog has gone; false when no dialog came.
file_dialog_accept() {
    local dialog i
    dialog="$(wait_window "$1" 10)" || return 1
    xdotool windowfocus --sync "$dialog" 2>/dev/null || true
    sleep 0.3
    xdotool key ctrl+a
    xdotool type --delay 20 "$2"
    xdotool key Return
    for ((i = 0; i < 50; i++)); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || break
        sleep 0.1
    done
}
# The same, a missing dialog ending the walk, and time for what it opened.
file_dialog_enter() {
    file_dialog_accept "$1" "$2" || fail "no file dialog \"$1\""
    sleep 1.5
}
# "The machine data are missing...": No, the file is written without them
# (screenshot $1 of the question first, when given).
machine_data_question() {
    local at
    sleep 1
    at="$(find_at "push button" "No")" || return 0
    [[ -z "${1:-}" ]] || shot "$1"
    xdotool mousemove $at click 1
    sleep 1.5
}
# The positioning page on three axes: its 1D/3D list set to "3D" (its second
# item) unless it shows that (screenshot $1 after setting, when given).
three_axes() {
    local at
    if ! find_at "combo box" "3D" >/dev/null 2>&1; then
        at="$(find_at "combo box" "1D")" || fail "no 1D/3D list"
        xdotool mousemove $at click 1
        sleep 0.7
        xdotool key Down Return
        sleep 1
        [[ -z "${1:-}" ]] || shot "$1"
    fi
}
# The machine data asked before a save: applied as shown (screenshot $1
# first, when given).
machine_data_if_asked() {
    wait_window "^Machine data$" 3 >/dev/null || return 0
    sleep 0.5
    [[ -z "${1:-}" ]] || shot "$1"
    press "push button" "Apply" 2
}

# The head emulator on a pseudo-terminal, its control on descriptor 7.
start_emulator() {
    local emulator="$build/tests/qmx_head_emulator" i
    [[ -x "$emulator" ]] || fail "no emulator in $build"
    mkfifo "$work/emu.ctl"
    "$emulator" --pty --control "$work/emu.ctl" "$@" >"$work/emu.out" 2>"$work/emu.err" &
    emu=$!
    pids+=("$emu")
    exec 7>"$work/emu.ctl"
    pty=""
    for ((i = 0; i < 50; i++)); do
        pty="$(sed -n 's/^PTY //p' "$work/emu.out" | head -n1)"
        [[ -n "$pty" ]] && break
        sleep 0.1
    done
    [[ -n "$pty" ]] || fail "the emulator gave no pseudo-terminal"
    # The greeting a head sends when the program resets it (a pty carries no
    # DTR): every second until the program's main window has stood a few
    # seconds (start_program writes until when), however long a loaded
    # machine takes to start the program; two minutes at most.
    rm -f "$work/greet_until"
    ( for ((i = 0; i < 120; i++)); do
          [[ -s "$work/greet_until" ]] && (($(date +%s) >= $(cat "$work/greet_until"))) && break
          echo reset >&7
          sleep 1
      done ) &
    pids+=($!)
}

# The program until its main window shows: on the emulated head when there
# is one, else on the simulator, chosen by itself without a head (F5 on the
# splash picks it otherwise), whose window comes up over the main window.
start_program() {
    cd "$work"
    if [[ -n "${pty:-}" ]]; then
        QMX_EXTRA_DEVICES="$pty=QMX50 emulated" "$program/qmx" "$@" >"$work/qmx.out" 2>&1 &
        pid=$!
        pids+=("$pid")
        main="$(wait_window "^QMX50-3D" 60)" || fail "no main window with the emulated head"
        # The program resets the head as its main window comes up: greeted
        # for a while yet.
        echo $(($(date +%s) + 8)) >"$work/greet_until"
        return 0
    fi
    "$program/qmx" --simulator-if-no-head "$@" >"$work/qmx.out" 2>&1 &
    pid=$!
    pids+=("$pid")
    if ! main="$(wait_window "QMX50-3D" 8)"; then
        local splash
        splash="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1 || true)"
        [[ -n "$splash" ]] && xdotool windowfocus --sync "$splash" 2>/dev/null || true
        xdotool key F5
        main="$(wait_window "QMX50-3D" 40)" || fail "no main window"
    fi
    wait_window "^Simulator$" 40 >/dev/null || true
}
