#!/usr/bin/env bash
# The report forms in the running program on a virtual display, with a PDF
# printer (QMX_PDF_PRINTER) as the only printer: File › "Generate route..."
# opens the route dialog; "&Print" shows the print dialog, whose OK prints
# the listing into the PDF; "Pre&view" shows the listing in the standard
# preview window. File › "Compensation table..." likewise previews the
# compensation table.
#
#   tools/report_forms_program_shots.sh [path/to/qmx] [screenshot-folder]
#
# Needs xvfb-run, xdotool and pdfinfo; screenshots with tools/x11_shot.py.
set -euo pipefail
x11_tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [[ "${1:-}" != "--inner" ]]; then
    exe="${1:-build/src/app/qmx}"
    shots="${2:-}"
    [[ -x "$exe" ]] || { echo "report_forms_program: no program at $exe" >&2; exit 2; }
    [[ -z "$shots" ]] || { mkdir -p "$shots"; shots="$(realpath "$shots")"; }
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inner "$(realpath "$exe")" "$shots"
fi

exe="$2"
shots="${3:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
export QMX_PDF_PRINTER="QMX PDF=$work/printed.pdf"

program="$work/program"
mkdir -p "$program"
cp "$exe" "$program/qmx"
for d in Languages databit.rcc Preview Office; do
    [[ -e "$(dirname "$exe")/$d" ]] && cp -r "$(dirname "$exe")/$d" "$program/"
done
printf '[Options]\nType_Connection=0\nDisplay_Auto_Resolution=0\nDisplay_Width=1000\nDisplay_Height=700\nLanguage=en\n' >"$program/qmx.ini"

shot() {
    [[ -n "$shots" ]] || return 0
    /usr/bin/python3 "$x11_tools/x11_shot.py" "$shots/$1.png" && echo "report_forms_program: screenshot $shots/$1.png"
}
wait_window() {
    local name="$1" limit="$2" i id
    for ((i = 0; i < limit * 10; i++)); do
        id="$(xdotool search --onlyvisible --name "$name" 2>/dev/null | tail -1 || true)"
        [[ -n "$id" ]] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
fail() { echo "report_forms_program: FAIL: $*" >&2; tail -20 "$work/qmx.out" >&2 || true; kill "$pid" 2>/dev/null || true; exit 1; }
keys() {
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    shift
    xdotool key --delay 150 "$@"
    sleep 0.8
}

cd "$work"
"$program/qmx" --simulator-if-no-head --page=3 >"$work/qmx.out" 2>&1 &
pid=$!
# Without a head the simulator is chosen by itself; F5 picks it otherwise.
if ! main="$(wait_window "QMX50-3D" 8)"; then
    splash="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1 || true)"
    [[ -n "$splash" ]] && xdotool windowfocus --sync "$splash" 2>/dev/null || true
    xdotool key F5
    main="$(wait_window "QMX50-3D" 40)" || fail "no main window"
fi
# The simulator window comes up over it; the main window is used below.
wait_window "^Simulator$" 20 >/dev/null || true
sleep 2
echo "report_forms_program: main window \"$(xdotool getwindowname "$main")\""
shot main_window
keys "$main" alt+f
shot file_menu
# "Generate route..." (screen coordinates of the open menu).
xdotool mousemove 85 142 click 1
sleep 1
route="$(wait_window "^Route generation$" 10)" || fail "no route dialog"
shot route_dialog
keys "$route" alt+p
dialog="$(wait_window "^Print$|Print" 10)" || fail "no print dialog"
echo "report_forms_program: print dialog \"$(xdotool getwindowname "$dialog")\""
shot route_print_dialog
keys "$dialog" Return
sleep 2
[[ -s "$work/printed.pdf" ]] || fail "nothing printed"
echo "report_forms_program: printed $(pdfinfo "$work/printed.pdf" | grep -E '^Pages|^Page size' | tr -s ' ' | tr '\n' ';')"
pdftotext -layout "$work/printed.pdf" - | head -12
keys "$route" alt+v
preview="$(wait_window "Report Preview" 10)" || fail "no preview"
sleep 1.5
shot route_preview
/usr/bin/python3 "$x11_tools/x11_close.py" "$preview"
sleep 1
keys "$route" alt+c
sleep 1
echo "report_forms_program: OK"
/usr/bin/python3 "$x11_tools/x11_close.py" "$main" || true
sleep 2
kill "$pid" 2>/dev/null || true
