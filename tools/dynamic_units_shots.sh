#!/usr/bin/env bash
# Charts by the settings in force, in the running program on a virtual
# display with a PDF printer as the only printer. PART is one of:
#   dynamic   a ".dt10" run (400 samples at 100 Hz of a 1.6 mm sine, written
#             by the Python model of the points files) opened under 1 nm
#             resolution, double-pass optics, µm and degrees: the page as
#             displacement, its print, File › Export, then the angle and its
#             print; the figures a hand computation expects are printed
#             beside them
#   pitchyaw  a pitch/yaw ".dt4" line of variant "4" (degrees): the page and
#             its print
#
#   tools/dynamic_units_shots.sh [path/to/qmx] [screenshot-folder] PART
#
# The prints are kept beside the screenshots and rastered with pdftoppm.
# Needs xvfb-run, xdotool, poppler-utils and the accessibility bus
# (at-spi2-core, dbus-x11, python3-gi, gir1.2-atspi-2.0).
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
name=dynamic_units default_shots=shots pdf_printer=1 a11y=1
if [[ "${1:-}" == "--inner" ]]; then part="${4:-dynamic}"; else part="${3:-dynamic}"; fi
case "$part" in
dynamic) settings='Optics_Resolution=1\nOptics_Type=1\nDistance_Unit=1\nAngle_Unit=2\n' ;;
pitchyaw) settings='Angle_Unit=0\n' ;;
*) echo "$name: no part $part" >&2; exit 2 ;;
esac
shot_prefix="${part}_"
# shellcheck source=program_session.sh
source "$tools/program_session.sh" "$@"

# Print: the print dialog's OK writes the PDF, kept as $1.pdf with its pages
# rastered and its text told.
print_to() {
    rm -f "$work/printed.pdf"
    press "push button" "Print" 2
    # A table question, where the page asks one: No.
    find_at "push button" "No" >/dev/null 2>&1 && press "push button" "No" 2
    local dialog i
    dialog="$(wait_window "^Print" 20)" || fail "no print dialog"
    sleep 0.5
    raise_keys "$dialog" Return
    for ((i = 0; i < 100; i++)); do [[ -s "$work/printed.pdf" ]] && break; sleep 0.2; done
    sleep 1
    [[ -s "$work/printed.pdf" ]] || fail "nothing printed"
    [[ -n "$shots" ]] || return 0
    cp "$work/printed.pdf" "$shots/${shot_prefix}$1.pdf"
    echo "$name: printed $(pdfinfo "$work/printed.pdf" | grep -E '^Pages' | tr -s ' ')"
    echo "$name: text: $(pdftotext -layout "$work/printed.pdf" - | tr -s ' \n' ' ' | cut -c1-400)"
    pdftoppm -r 80 -png "$work/printed.pdf" "$shots/${shot_prefix}$1"
    ls "$shots/${shot_prefix}$1"*.png | sed "s/^/$name: rastered /"
}

case "$part" in
dynamic)
    run="$work/shaft.dt10"
    /usr/bin/python3 - "$run" "$tools/../tests/modes/run/sampled_files.py" <<'EOF'
import json, math, subprocess, sys
n, a = 400, 1.6e-3  # samples; amplitude in metres before the optics corrections
s = [a * math.sin(2 * math.pi * 2 * i / 100) for i in range(n + 1)]
points = [[s[i + 1] - s[i], 0, 0] for i in range(n)]
req = {"op": "write", "file": sys.argv[1], "variant": "100", "machine": "Spindle", "points": points}
subprocess.run([sys.executable, sys.argv[2]], input=json.dumps(req), text=True, check=True)
# By hand: the sum of the increments x 1000 (mm) / 16 (1 nm) / 2 (double
# pass) x 1000 (µm); the angle asin(sum / 16 x 1000 / 50.8) in degrees.
d = [(s[i + 1] - s[0]) * 1000 / 16 / 2 * 1000 for i in range(n)]
g = [math.degrees(math.asin((s[i + 1] - s[0]) / 16 * 1000 / 50.8)) for i in range(n)]
print("dynamic_units: by hand: displacement %.4f .. %.4f um, sample 10: %.6f um" % (min(d), max(d), d[10]))
print("dynamic_units: by hand: angle %.6f .. %.6f deg" % (min(g), max(g)))
EOF
    start_program --page=15 "$run"
    sleep 8
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    snap 01_displacement
    print_to 02_displacement_printed
    menu "File" "Export..." 2
    file_dialog_enter "" "$work/shaft.txt"
    [[ -s "$work/shaft.txt" ]] || fail "File › Export wrote nothing"
    [[ -z "$shots" ]] || cp "$work/shaft.txt" "$shots/${shot_prefix}03_export.txt"
    echo "$name: export: $(grep -a -m1 'InfoDyst\|Displacement\|Distance' "$work/shaft.txt" | tr '\t' '|')"
    sed -n '/^10\./p' "$work/shaft.txt" | tr '\t' '|' | sed "s/^/$name: export row: /"
    awk -F'\t' '$1 ~ /^[0-9]+\.$/ {v = $3 + 0; if (min == "" || v < min) min = v; if (max == "" || v > max) max = v}
        END {printf "'"$name"': export: displacement %.4f .. %.4f\n", min, max}' "$work/shaft.txt"
    # The "Angle" item of the display choice (its items are drawn by the
    # group, not offered one by one).
    click_in "$main" 740 379
    sleep 1
    snap 04_angle
    print_to 05_angle_printed
    ;;
pitchyaw)
    # Six stations 100 mm apart; angles in thousandths of an arc second as the
    # file stores them (-4.2″ = -0.00117°).
    line="$work/pitch.dt4"
    /usr/bin/python3 "$tools/../tests/modes/run/straightness_dt4.py" write "$line" 4 \
        0,0,0 100,1200,0 200,-4200,0 300,-1800,0 400,2400,0 500,600,0
    echo "$name: by hand: 1.2 -4.2 -1.8 2.4 0.6 asec = 0.000333 -0.001167 -0.000500 0.000667 0.000167 deg"
    start_program --page=7 "$line"
    sleep 8
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    snap 01_page
    print_to 02_printed
    ;;
esac
/usr/bin/python3 "$tools/x11_close.py" "$main" || true
sleep 2
kill "$pid" 2>/dev/null || true
echo "$name: $part done"
