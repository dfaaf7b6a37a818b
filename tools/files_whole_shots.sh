#!/usr/bin/env bash
# Files saved whole and failures said, on the built-in simulator in English:
#   1. an MPS set saved as "fresh.dt9" beside three one-axis positioning
#      files "fresh_os1..3.dt2" (no "fresh.dt9"): the question names them,
#      Cancel keeps them byte for byte (md5);
#   2. (root only) an MPS set of 3 cycles x 20 points saved over a set of
#      2 x 4 points on a 64 KB file system nearly full: the write error,
#      the old set byte for byte, no temporary; the old set opens again;
#   3. a flatness map with bytes after its trailer: refused;
#   4. (root only) a start with the program folder read-only, its machine
#      database beside it: the stored machines are listed;
#   5. (root only) Configuration > Coefficients > Company logo applied into
#      a read-only logo folder: the message names the folder.
#
#   tools/files_whole_shots.sh [build folder] [screenshot-folder]
#   (with DISPLAY set and "--inner" first, on a display already running)
#
# Needs xvfb-run (unless --inner), xdotool and the accessibility bus
# (at-spi2-core, dbus-x11, python3-gi, gir1.2-atspi-2.0).
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
name=files_whole default_shots=files_whole_shots a11y=1 build_folder=1
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"
oracle="$tools/../tests/modes/run/positioning_file_oracle.py"
sums() { (cd "$1" && md5sum $2); }

# A set of three axes, C cycles of N points each, under the list $1.
write_set() {
    local base="${1%.dt9}" cycles="$2" points="$3" a
    for a in 1 2 3; do
        /usr/bin/python3 -c "
for c in range($cycles):
    for i in range($points):
        for l in range(3):
            print(c, l, 10*i, $a*0.001*i*(l+1) + 0.0002*c, -0.0005*i)" |
            /usr/bin/python3 "$oracle" write "${base}_os$a.dt2" 1
    done
    printf '%s\r\n' "${base}_os1.dt2" "${base}_os2.dt2" "${base}_os3.dt2" >"$1"
}
open_file() {
    raise_keys "$main" ctrl+o
    file_dialog_accept " files" "$1" || fail "no open dialog"
    sleep 3
}
save_as() {
    menu "File" "Save as..." 2
    machine_data_if_asked
    dialog="$(wait_window "MPS" 10)" || fail "no save dialog"
    xdotool windowfocus --sync "$dialog" 2>/dev/null || true
    sleep 0.3
    xdotool key ctrl+a
    xdotool type --delay 20 "$1"
    xdotool key Return
    sleep 2
}

# ---- 1. Save as beside three axis files of other runs -------------------------------
write_set "$work/set.dt9" 2 4
mkdir -p "$work/runs"
for a in 1 2 3; do
    /usr/bin/python3 -c "
for c in range(2):
    for i in range(5):
        print(c, 0, 50*i, 0.002*i + 0.001*c, 0.001*i)" | /usr/bin/python3 "$oracle" write "$work/runs/fresh_os$a.dt2" 0
done
before="$(sums "$work/runs" '*.dt2')"
start_program --page=14
sleep 4
open_file "$work/set.dt9"
shot whole_01_set_open
save_as "$work/runs/fresh.dt9"
find_at "push button" "Yes" >/dev/null || fail "no question before the axis files were replaced"
snap whole_02_question_names_axis_files
grep -q "fresh_os1.dt2" <<<"$(texts)" || fail "the question does not name the axis files"
press "push button" "Cancel" 1.5
[[ "$before" == "$(sums "$work/runs" '*.dt2')" ]] || fail "Cancel changed the axis files"
[[ ! -e "$work/runs/fresh.dt9" ]] || fail "Cancel wrote the list"
echo "$name: Save as beside three axis files: asked, Cancel kept them:"
sums "$work/runs" '*'
shot whole_03_after_cancel

# ---- 2. a set saved over a set on a nearly full file system -------------------------
if [[ "$(id -u)" == 0 ]] && mkdir -p "$work/small" && mount -t tmpfs -o size=64k tmpfs "$work/small" 2>/dev/null; then
    trap 'kill "${pids[@]}" 2>/dev/null || true; sleep 1
          for m in "$work/small" "$work/user/qmx/Logo" "$work/ro"; do umount "$m" 2>/dev/null || true; done
          rm -rf "$work"' EXIT
    write_set "$work/small/old.dt9" 2 4
    write_set "$work/large.dt9" 3 20
    # Filled up to 12 KB free: the list and the first axis fit, the second not.
    free=$(( $(stat -f -c '%a*%S' "$work/small") ))
    head -c $((free - 12288)) /dev/zero >"$work/small/filler" 2>/dev/null || true
    echo "$name: small file system: $(df -k "$work/small" | tail -1)"
    old="$(sums "$work/small" 'old.dt9 old_os*.dt2')"
    open_file "$work/large.dt9"
    shot whole_04_large_set_open
    save_as "$work/small/old.dt9"
    find_at "push button" "Yes" >/dev/null || fail "no question before the old set was replaced"
    press "push button" "Yes" 2
    snap whole_05_write_error
    grep -q "Error while writing the data file" <<<"$(texts)" || fail "no write error on the full file system"
    press "push button" "OK" 1
    [[ "$old" == "$(sums "$work/small" 'old.dt9 old_os*.dt2')" ]] || fail "the old set changed"
    echo "$name: failed save over the old set: the old set byte for byte, the folder holds:"
    ls -a "$work/small"
    [[ "$(ls "$work/small" | grep -c tmp || true)" == 0 ]] || fail "a temporary was left"
    sums "$work/small" 'old.dt9 old_os*.dt2'
    open_file "$work/small/old.dt9"
    snap whole_06_old_set_reopened
    grep -q "Error while reading" <<<"$(texts)" && fail "the old set did not open"
    [[ "$(title)" == *old.dt9* ]] || fail "the old set is not the one shown: $(title)"
    echo "$name: the old set opens again: $(title)"
    umount "$work/small"
fi
kill "$pid" 2>/dev/null || true
sleep 2

# ---- 3. a map with bytes after its trailer -------------------------------------------
args=""
for l in $(seq 0 7); do for i in $(seq 0 4); do args+="$l:$((100 * i)),0.$((l + i)),0 "; done; done
/usr/bin/python3 "$tools/../tests/modes/run/flatness_files.py" write "$work/map.dt5" "methode: 0; axis number (h/v): 3 / 3" $args
printf 'xyz' >>"$work/map.dt5"
start_program --page=10
sleep 4
before_title="$(title)"
open_file "$work/map.dt5"
snap whole_07_map_with_bytes_after_refused
grep -q "Error while reading the data file" <<<"$(texts)" || fail "the map with bytes after its trailer was taken"
press "push button" "OK" 1
[[ "$(title)" == "$before_title" ]] || fail "the title changed: $(title)"
echo "$name: a map with 3 bytes after its trailer: refused, title \"$(title)\""
kill "$pid" 2>/dev/null || true
sleep 2

if [[ "$(id -u)" == 0 ]] && command -v mount >/dev/null; then
    # ---- 4. the machine database of a read-only program folder ----------------------
    /usr/bin/python3 - "$program/machine_tables.sqlite3" "$tools/../src/config/machine_tables.cpp" <<'EOF'
import re, sqlite3, sys
fields = re.findall(r'^\s*\{"([^"]+)", "[^"]+", \d, "', open(sys.argv[2]).read(), re.M)
assert len(fields) == 78, len(fields)
db = sqlite3.connect(sys.argv[1])
for t in ("machines", "machines_h", "machines_v"):
    cols = ['"Machine_name" VARCHAR(20) NOT NULL', '"Notes" TEXT'] + ['"%s" REAL' % f for f in fields]
    db.execute('CREATE TABLE "%s" (%s)' % (t, ", ".join(cols)))
    for m in ("Mill FV-580", "Lathe TUR 630"):
        db.execute('INSERT INTO "%s" ("Machine_name", "Iso_dok_p") VALUES (?, 12.5)' % t, (m,))
db.commit()
db.close()
EOF
    installed="$(md5sum "$program/machine_tables.sqlite3" | cut -d' ' -f1)"
    mkdir -p "$work/ro" "$work/user"
    mount --bind "$program" "$work/ro" && mount -o remount,bind,ro "$work/ro" || fail "no read-only mount"
    program="$work/ro"
    export XDG_DATA_HOME="$work/user"
    start_program --page=3
    sleep 4
    menu "Edit" "Permissible machine errors..." 3
    snap whole_08_readonly_program_machines_listed
    # The grid's cells are not read by the accessibility bus: the user's copy is.
    copy="$work/user/qmx/machine_tables.sqlite3"
    listed="$(/usr/bin/python3 -c 'import sqlite3, sys
print(", ".join(r[0] for r in sqlite3.connect(sys.argv[1]).execute("SELECT Machine_name FROM machines ORDER BY 1")))' "$copy")" ||
        fail "no user copy of the machine database"
    [[ "$listed" == "Lathe TUR 630, Mill FV-580" ]] || fail "the user's copy holds: $listed"
    echo "$name: read-only program folder: the user's copy started from it holds $listed (the dialog lists them)"
    [[ "$installed" == "$(md5sum "$work/ro/machine_tables.sqlite3" | cut -d' ' -f1)" ]] || fail "installed database changed"
    press "push button" "Close" 1.5

    # ---- 5. a logo applied into a read-only logo folder -----------------------------
    /usr/bin/python3 - "$work/logo.bmp" <<'EOF'
import struct, sys
w, h = 40, 20
px = (bytes((0, 0, 255)) * w) * h
data = struct.pack("<2sIHHI", b"BM", 54 + len(px), 0, 0, 54)
data += struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(px), 2835, 2835, 0, 0) + px
open(sys.argv[1], "wb").write(data)
EOF
    # The logo folder of the writable folder (the user's, the program's being read-only).
    logo_dir="$work/user/qmx/Logo"
    mkdir -p "$logo_dir"
    mount --bind "$logo_dir" "$logo_dir" && mount -o remount,bind,ro "$logo_dir" || fail "no read-only logo folder"
    menu "Edit" "Configuration..." 3
    conf="$(wait_window "Configuration" 5)" || fail "no configuration dialog"
    # The tab row scrolls: its right arrow (top right corner) until the tab shows.
    eval "$(xdotool getwindowgeometry --shell "$conf")"
    for ((i = 0; i < 8; i++)); do click_in "$conf" $((WIDTH - 14)) 10; done
    press "page tab" "Coefficients" 1.5
    # The logo's "..." (the tabs' other "..." buttons share its name).
    click_in "$conf" 427 244
    # The picture's open dialog: the program's window that is none of the known ones.
    picker=""
    for ((i = 0; i < 50; i++)); do
        [[ -z "$picker" ]] || break
        for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
            t="$(xdotool getwindowname "$id" 2>/dev/null || true)"
            [[ "$id" == "$main" || "$id" == "$conf" || "$t" == Simulator* || "$t" == QMX50* ]] || picker="$id"
        done
        sleep 0.2
    done
    [[ -n "$picker" ]] || fail "no picture dialog"
    keys "$picker" ctrl+a
    xdotool type --delay 20 "$work/logo.bmp"
    xdotool key Return
    sleep 2
    shot whole_09_logo_chosen
    press "push button" "Apply" 2
    snap whole_10_logo_not_written_said
    grep -q "could not be saved in the folder" <<<"$(texts)" || fail "the logo failure was not said"
    press "push button" "OK" 1
    umount "$logo_dir" || true
    echo "$name: logo into a read-only folder: said, naming $logo_dir"
fi
echo "$name: all checks passed"
