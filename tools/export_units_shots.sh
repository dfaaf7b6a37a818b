#!/usr/bin/env bash
# File › Export read back against the screen and against values computed by
# hand from the files' stored values, in the running program on the
# built-in simulator. PART is one of:
#   rotary       a rotary positioning ".dt11" file in arc seconds, then one
#                in degrees: the browse view and File › Export of each, the
#                measurement table and its export
#   circularity  the Circularity page with a ".dt7" recording (first pass
#                and a return pass 5 µm off it) opened, under mm and then
#                under inch: the page and File › Export of each
#   pitchyaw     a pitch/yaw ".dt4" line under inch and microradians: the
#                page and File › Export
#   velocity     the readout page: the simulated axis moved, zeroed, moved
#                again and left standing; the type list set to Velocity and
#                the interval recorder run for a while: the display and every
#                row saved are velocities (the axis stands: near 0 mm/s),
#                never the distance count read as a velocity
#
#   tools/export_units_shots.sh [path/to/qmx] [screenshot-folder] PART
#
# Each export is kept beside the screenshots; the rows a hand computation
# expects are printed beside the rows written. Needs xvfb-run, xdotool and
# the accessibility bus (at-spi2-core, dbus-x11, python3-gi,
# gir1.2-atspi-2.0).
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
name=export_units default_shots=shots a11y=1 chart_pictures=1
if [[ "${1:-}" == "--inner" ]]; then part="${4:-rotary}"; else part="${3:-rotary}"; fi
case "$part" in
rotary | circularity | velocity) settings='' ;;
pitchyaw) settings='Distance_Unit=2\nAngle_Unit=1\n' ;;
*) echo "$name: no part $part" >&2; exit 2 ;;
esac
shot_prefix="${part}_"
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"

# The menu page's Circularity button (the carousel's last page; by its place
# when the accessibility bus does not name it).
circularity_button() {
    if find_at "push button" "Circularity" >/dev/null 2>&1; then
        press "push button" "Circularity" 3
        return 0
    fi
    # The carousel's captions change on the same buttons: turned to its end
    # by the ">" button's place, then the third button.
    local i
    for ((i = 0; i < 6; i++)); do click_in "$main" 699 355; done
    click_in "$main" 563 355
    sleep 3
}

# File › Export into $2, kept as $1.txt; its table lines told.
export_to() {
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    menu "File" "Export..." 2
    file_dialog_enter "" "$2"
    [[ -s "$2" ]] || fail "File › Export wrote nothing"
    [[ -z "$shots" ]] || cp "$2" "$shots/${shot_prefix}$1.txt"
    iconv -f cp1250 -t utf-8 "$2" | tr -d '\r' | grep -a -E '^(No\.|[0-9]+\.)' | tr '\t' '|' |
        sed "s/^/$name: $1: /"
}

case "$part" in
rotary)
    # One cycle of four targets 2° apart (0, 7200, 14400, 21600 arc seconds);
    # errors forward 0, 3.035, -1.5, 2.2″ and backward 0.4, 2.0, -0.8, 1.1″,
    # stored in thousandths of an arc second.
    rows='0 0 0 0 0.4\n0 0 7200 3.035 2.0\n0 0 14400 -1.5 -0.8\n0 0 21600 2.2 1.1\n'
    printf "$rows" | /usr/bin/python3 "$tools/../tests/modes/run/positioning_file_oracle.py" write "$work/asec.dt11" 00
    printf "$rows" | /usr/bin/python3 "$tools/../tests/modes/run/positioning_file_oracle.py" write "$work/deg.dt11" 02
    echo "$name: by hand, arc seconds (no decimals): 0|0|0, 7200|3|2, 14400|-2|-1, 21600|2|1 (Angle [asec], Xa [asec], Xr [asec])"
    echo "$name: by hand, degrees: 0.000|0.00|0.11, 2.000|0.84|0.56, 4.000|-0.42|-0.22, 6.000|0.61|0.31 (Angle [deg], Xa/Xr [mdeg])"
    start_program "$work/asec.dt11"
    sleep 6
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    snap 01_asec_browse
    export_to 02_asec_export "$work/asec.txt"
    menu "File" "Open"
    file_dialog_enter "" "$work/deg.dt11"
    sleep 2
    snap 03_deg_browse
    export_to 04_deg_export "$work/deg.txt"
    menu "Edit" "Measurement table"
    sleep 1
    snap 05_deg_table
    export_to 06_deg_table_export "$work/deg_table.txt"
    ;;
circularity)
    # 400 samples once round: the first pass 15 · (1 − cos) mm, the return
    # pass 5 µm beyond it; no acceleration.
    /usr/bin/python3 - "$work/circle.dt7" "$tools/../tests/modes/run/sampled_files.py" <<'EOF'
import json, math, subprocess, sys
n = 400
points = []
for i in range(n):
    d = 15 * (1 - math.cos(2 * math.pi * i / (n - 1)))
    points.append([d, d + 0.005, 0.0])
req = {"op": "write", "file": sys.argv[1], "variant": "0", "machine": "Circle", "points": points}
subprocess.run([sys.executable, sys.argv[2]], input=json.dumps(req), text=True, check=True)
for i in (0, 100, 200):
    d = points[i][0]
    print("export_units: by hand: sample %d: %.4f mm, return %.4f mm; %.6f inch, return %.6f inch"
          % (i, d, d + 0.005, d / 25.4, (d + 0.005) / 25.4))
EOF
    start_program
    sleep 5
    circularity_button
    sleep 3
    menu "File" "Open"
    file_dialog_enter "" "$work/circle.dt7"
    sleep 3
    snap 01_opened
    export_to 02_mm_export "$work/circle_mm.txt"
    # Configuration › Units: inch, then the same export.
    /usr/bin/python3 "$tools/x11_close.py" "$main" || true
    sleep 3
    kill "$pid" 2>/dev/null || true
    settings='Distance_Unit=2\nVelocity_Unit=5\n'
    write_settings
    start_program
    sleep 5
    circularity_button
    sleep 3
    menu "File" "Open"
    file_dialog_enter "" "$work/circle.dt7"
    sleep 3
    snap 03_opened_inch
    export_to 04_inch_export "$work/circle_inch.txt"
    ;;
pitchyaw)
    # Six stations 100 mm apart; angles in thousandths of an arc second as the
    # file stores them.
    line="$work/pitch.dt4"
    /usr/bin/python3 "$tools/../tests/modes/run/straightness_dt4.py" write "$line" 41 \
        0,0,0 100,1200,0 200,-4200,0 300,-1800,0 400,2400,0 500,600,0
    echo "$name: by hand: stations 0 3.937008 7.874016 11.811024 15.748031 19.685039 inch;" \
        "1.2 -4.2 -1.8 2.4 0.6 asec = 5.8 -20.4 -8.7 11.6 2.9 µrad"
    start_program --page=7 "$line"
    sleep 8
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    snap 01_page
    export_to 02_export "$work/pitch.txt"
    ;;
velocity)
    start_program
    sim="$(wait_window "^Simulator$" 30)" || fail "no simulator window"
    xdotool windowmove "$sim" 680 604
    sleep 1
    wait_button "$(en MenuLinioweBitBtn.caption)" 90 || fail "no main menu"
    # The simulated axis moved by n steps (its track bar takes the arrow keys).
    move_axis() {
        local k
        xdotool mousemove $((680 + 300)) $((604 + 361)) click 1
        sleep 0.3
        for ((k = 0; k < $1; k++)); do xdotool key Right; sleep 0.3; done
    }
    rec_press() { press "push button" "$(en "$1" RejestracjaForm)" "${2:-1}"; }
    press "push button" "$(en MenuLinioweBitBtn.caption)" 5
    move_axis 4
    sleep 2
    press "push button" "$(en LinioweZerowanieButton.caption)" 2
    move_axis 4
    sleep 3
    snap 01_distance_after_zero
    # The type list: Distance, Distance 3D, Velocity.
    press "combo box" "$(en InfoDyst Strings)" 1
    xdotool key Down Down Return
    sleep 3
    snap 02_velocity_standing
    press "push button" "$(en LinioweRejestracjaButton.caption)" 2
    rec="$(wait_window "^$(en RejestracjaForm.caption RejestracjaForm)$" 10)" || fail "no recorder window"
    xdotool windowmove "$rec" 10 645
    sleep 0.5
    rec_press StartButton.caption 1
    sleep 12
    rec_press StopButton.caption 1
    snap 03_recorded
    xdotool windowactivate --sync "$rec" 2>/dev/null || true
    rec_press ZapisButton.caption 2
    xdotool key ctrl+a
    xdotool type "$work/rows.txt"
    xdotool key Return
    sleep 2
    [[ -s "$work/rows.txt" ]] || fail "no rows written"
    [[ -z "$shots" ]] || iconv -f cp1250 -t utf-8 "$work/rows.txt" >"$shots/${shot_prefix}04_rows.txt"
    iconv -f cp1250 -t utf-8 "$work/rows.txt" | tr -d '\r' | sed "s/^/$name: row: /"
    # The reading column: none beyond what a standing axis's noise gives.
    iconv -f cp1250 -t utf-8 "$work/rows.txt" | tr -d '\r' | awk -F'|' -v n="$name" \
        'NR > 1 && NF > 2 {v = $3 + 0; if (v < 0) v = -v; if (v > max) max = v; rows++}
         END {printf "%s: %d rows, largest |reading| %.3f\n", n, rows, max}'
    ;;
esac
/usr/bin/python3 "$tools/x11_close.py" "$main" || true
sleep 2
kill "$pid" 2>/dev/null || true
echo "$name: $part done"
