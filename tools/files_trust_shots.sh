#!/usr/bin/env bash
# Files the operator can trust, on the built-in simulator in English:
#   1. a positioning run saved twice by Enter on the proposed name: the
#      second save asks before it replaces the first (Cancel keeps its bytes);
#   2. a positioning file opened on the velocity, FFT and circularity pages,
#      and a positioning file renamed .dt3 named on the command line:
#      refused with the read error, the title unchanged;
#   3. with the program folder mounted read-only (root only: a read-only
#      bind mount), the prepared qmx.ini beside the program is read at start
#      (Polish, 9 cycles); with the user's folder read-only as well, the
#      settings not written at exit are named and the operator chooses.
#
#   tools/files_trust_shots.sh [build folder] [screenshot-folder]
#
# Needs xvfb-run, xdotool and the accessibility bus (at-spi2-core, dbus-x11,
# python3-gi, gir1.2-atspi-2.0).
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
name=files_trust default_shots=files_trust_shots a11y=1 build_folder=1
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"

# A positioning run of two cycles, written from the file format alone.
/usr/bin/python3 - "$work/run.dt2" <<'EOF'
import struct, sys
def ss(text, n):
    raw = text.encode("cp1250")
    return bytes([len(raw)]) + raw + bytes(n - len(raw))
h = ss("MACHINE_DATA_NEW_VERSION", 24) + bytes(66) + ss("0", 9)
for text, n in (("Mill FV-580", 100), ("SN 42", 100), ("J. Smith", 100), ("Shop", 100), ("2026/12/17 06:00:00", 50),
                ("X", 20), ("20.0", 20), ("20.0", 20), ("45", 20), ("1013", 20), ("20.0", 20)):
    h += ss(text, n)
for i in range(5):
    h += ss("", 100)
h += bytes(1187 - len(h))
assert len(h) == 1187
cycles = struct.pack("<i", 2)
for c in range(2):
    pts = [(100.0 * i, 1.5 * i + c, -1.0 * i) for i in range(4)]
    cycles += struct.pack("<i", len(pts)) + b"".join(struct.pack("<3d", *p) for p in pts)
open(sys.argv[1], "wb").write(h + cycles)
EOF
cp "$work/run.dt2" "$work/renamed.dt3"

# ---- 1. no measurement file replaced unasked --------------------------------------
start_program "$work/run.dt2"
sleep 4
xdotool windowactivate --sync "$main" 2>/dev/null || true
[[ "$(title)" == *run.dt2* ]] || fail "the run was not opened: $(title)"
menu "File" "Save" 2
machine_data_if_asked
dialog="$(wait_window "Positioning" 10)" || fail "no save dialog"
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
sleep 0.5
shot files_01_save_proposed_name
xdotool key Return
sleep 2
saved="$(ls "$work"/program/Measurement\ results/*.dt2 2>/dev/null | head -n1 || true)"
[[ -n "$saved" ]] || saved="$(ls "$work"/*.dt2 | grep -v run.dt2 | head -n1 || true)"
[[ -n "$saved" ]] || fail "the first save wrote nothing"
sum1="$(md5sum "$saved" | cut -d' ' -f1)"
echo "$name: first save: $saved ($(stat -c %s "$saved") bytes, md5 $sum1)"
menu "File" "Save" 2
machine_data_if_asked
dialog="$(wait_window "Positioning" 10)" || fail "no second save dialog"
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
sleep 0.5
xdotool key Return
sleep 1.5
find_at "push button" "Yes" >/dev/null || fail "no question before the file was replaced"
shot files_02_replace_question
press "push button" "Cancel" 1.5
sum2="$(md5sum "$saved" | cut -d' ' -f1)"
[[ "$sum1" == "$sum2" ]] || fail "the earlier file changed on Cancel"
echo "$name: after Cancel the earlier file is unchanged (md5 $sum2)"
shot files_03_after_cancel

# ---- 2. another page's file refused ------------------------------------------------
kill "$pid" 2>/dev/null || true
sleep 2
start_program "$work/renamed.dt3"
sleep 5
shot files_04_dt2_renamed_dt3_on_the_command_line
texts | grep -q "Error while reading the data file" || fail "the renamed file was not refused"
[[ "$(title)" != *renamed* ]] || fail "the title names the refused file: $(title)"
echo "$name: a .dt2 renamed .dt3 on the command line: refused; title \"$(title)\""
press "push button" "OK" 1
# File › Open on the velocity page (where the command line led), then on
# the FFT and circularity pages, reached from the menu.
open_refused() {
    local before
    before="$(title)"
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    menu "File" "Open..." 2
    dialog="$(wait_window " files" 10)" || fail "no open dialog on $1"
    xdotool windowfocus --sync "$dialog" 2>/dev/null || true
    sleep 0.3
    xdotool key ctrl+a
    xdotool type --delay 20 "$work/run.dt2"
    xdotool key Return
    sleep 2
    shot "files_05_positioning_file_on_$1"
    texts | grep -q "Error while reading the data file" || fail "the positioning file was taken on $1"
    press "push button" "OK" 1
    [[ "$(title)" == "$before" ]] || fail "the title changed on $1: $(title)"
    echo "$name: a positioning file opened on $1: refused; title \"$(title)\""
}
open_refused velocity
for page in FFT Circularity; do
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    press "push button" "Menu" 2
    # The lower row of mode buttons turns with its arrow.
    for ((i = 0; i < 8; i++)); do
        find_at "push button" "$page" >/dev/null 2>&1 && break
        press "push button" ">" 1
    done
    press "push button" "$page" 3
    open_refused "$page"
done
kill "$pid" 2>/dev/null || true
sleep 2

# ---- 3. the settings with a read-only program folder --------------------------------
if [[ "$(id -u)" == 0 ]] && command -v mount >/dev/null; then
    printf '[Options]\nLanguage=pl\nType_Connection=0\nPositioning_Cycles_Number=9\n' >"$program/qmx.ini"
    ro="$work/ro_program"
    mkdir -p "$ro" "$work/user"
    mount --bind "$program" "$ro" && mount -o remount,bind,ro "$ro" || fail "no read-only mount"
    trap 'umount "$work/user" 2>/dev/null; umount "$ro" 2>/dev/null; kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
    program="$ro"
    export XDG_DATA_HOME="$work/user"
    start_program --page=3
    sleep 4
    shot files_06_prepared_settings_read_polish
    texts | grep -q "Pozycjonowanie\|Pomiar" || fail "the prepared Polish settings were not read"
    echo "$name: read-only program folder: the prepared settings were read (Polish)"
    # The user's folder read-only as well: at exit the settings cannot be written.
    chmod 0555 "$work/user/qmx" 2>/dev/null || true
    mount --bind "$work/user" "$work/user" && mount -o remount,bind,ro "$work/user" || fail "no read-only user folder"
    /usr/bin/python3 "$tools/x11_close.py" "$main" || true
    sleep 4
    shot files_07_settings_not_written_at_exit
    texts | grep -q "qmx.ini" || fail "the settings not written were not named"
    press "push button" "Anuluj" 2
    umount "$work/user" || true
    echo "$name: settings not written at exit: named, the operator chose to leave without them"
fi
echo "$name: all checks passed"
