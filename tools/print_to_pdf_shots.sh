#!/usr/bin/env bash
# "Print to file (PDF)" in the running program on a virtual display without
# any printer: File › "Generate route..." opens the route dialog; "&Print"
# shows the report's print dialog, which offers the PDF file and says that
# no system printer is installed; OK asks for the file in a save dialog, and
# the listing printed into it is read back with pdftotext.
#
#   tools/print_to_pdf_shots.sh [path/to/qmx] [screenshot-folder]
#
# Needs xvfb-run, xdotool and poppler-utils; screenshots with tools/x11_shot.py.
set -euo pipefail
x11_tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [[ "${1:-}" != "--inner" ]]; then
    exe="${1:-build/src/app/qmx}"
    shots="${2:-}"
    [[ -x "$exe" ]] || { echo "print_to_pdf: no program at $exe" >&2; exit 2; }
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
unset QMX_PDF_PRINTER

program="$work/program"
mkdir -p "$program"
cp "$exe" "$program/qmx"
for d in Languages databit.rcc Preview Office; do
    [[ -e "$(dirname "$exe")/$d" ]] && cp -r "$(dirname "$exe")/$d" "$program/"
done
printf '[Options]\nType_Connection=0\nDisplay_Auto_Resolution=0\nDisplay_Width=1000\nDisplay_Height=700\nLanguage=en\n' >"$program/qmx.ini"

shot() {
    [[ -n "$shots" ]] || return 0
    /usr/bin/python3 "$x11_tools/x11_shot.py" "$shots/$1.png" && echo "print_to_pdf: screenshot $shots/$1.png"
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
fail() { echo "print_to_pdf: FAIL: $*" >&2; tail -20 "$work/qmx.out" >&2 || true; kill "$pid" 2>/dev/null || true; exit 1; }
keys() {
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    shift
    xdotool key --delay 150 "$@"
    sleep 0.8
}

cd "$work"
"$program/qmx" --simulator-if-no-head --page=3 >"$work/qmx.out" 2>&1 &
pid=$!
if ! main="$(wait_window "QMX50-3D" 8)"; then
    splash="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1 || true)"
    [[ -n "$splash" ]] && xdotool windowfocus --sync "$splash" 2>/dev/null || true
    xdotool key F5
    main="$(wait_window "QMX50-3D" 40)" || fail "no main window"
fi
wait_window "^Simulator$" 40 >/dev/null || true
# The start-up ends behind the splash (slow on a busy machine).
sleep 12
keys "$main" alt+f
shot file_menu
xdotool mousemove 85 142 click 1
sleep 1
route="$(wait_window "^Route generation$" 10)" || fail "no route dialog"
keys "$route" alt+p
dialog="$(wait_window "^Print$|Print" 10)" || fail "no print dialog"
sleep 1
shot print_dialog_no_printer
keys "$dialog" Return
save="$(wait_window "^Print to file \(PDF\)$" 10)" || fail "no save dialog for the PDF file"
sleep 1
shot print_to_file_save_dialog
keys "$save" ctrl+a
xdotool type --delay 40 "$work/listing.pdf"
sleep 0.5
keys "$save" Return
sleep 3
[[ -s "$work/listing.pdf" ]] || fail "nothing printed"
echo "print_to_pdf: printed $(pdfinfo "$work/listing.pdf" | grep -E '^Pages' | tr -s ' ')"
pdftotext -layout "$work/listing.pdf" - | tee "${shots:-$work}/printed_listing.txt" | head -20
keys "$route" alt+c
sleep 1
echo "print_to_pdf: OK"
/usr/bin/python3 "$x11_tools/x11_close.py" "$main" || true
sleep 2
kill "$pid" 2>/dev/null || true
