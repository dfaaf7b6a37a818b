#!/usr/bin/env bash
# The chart editor's Print tab printing to "Print to file (PDF)" during a
# positioning run, on a virtual display without any printer, against the
# head emulator, in English. Three prints of the live chart:
#   1. into a folder that cannot take a file (a read-only file system): the
#      message "The chart could not be printed!", nothing written;
#   2. over an existing file on a small file system that is full: the same
#      message, the old file kept byte for byte, nothing left beside it;
#   3. over an existing file with room: the new file whole, read back with
#      pdftotext.
# The two small file systems are mounted for the walk, so it runs as root
# (otherwise steps 1 and 2 are skipped).
#
#   tools/chart_print_to_file_shots.sh [build-folder] [screenshot-folder]
#
# Needs xvfb-run, xdotool, poppler-utils and the accessibility bus
# (at-spi2-core, dbus-x11, python3-gi, gir1.2-atspi-2.0). About a minute:
# not a ctest.
set -euo pipefail
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

name=chart_print_to_file
default_shots=chart_print_to_file_shots
# shellcheck source=live_run_session.sh
source "$tools/live_run_session.sh" "$@"

mounts=()
trap 'for m in "${mounts[@]}"; do umount "$m" 2>/dev/null; rmdir "$m" 2>/dev/null; done
      kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
small_fs() { # options: sets $fs_dir to the mounted folder (not in a subshell: the exit unmounts it)
    fs_dir="$(mktemp -d /tmp/qmx-print-XXXXXX)"
    mount -t tmpfs -o "$1" tmpfs "$fs_dir" || { rmdir "$fs_dir"; return 1; }
    mounts+=("$fs_dir")
}

# Print on the Print tab into $1; $2 the shot's name. The save dialog asks
# before it replaces a file.
print_into() {
    press_in "push button" "&Print" 2
    local save
    save="$(wait_window "^Print to file \(PDF\)$" 10)" || fail "no save dialog for the PDF file"
    sleep 1
    keys "$save" ctrl+a
    xdotool type --delay 30 "$1"
    sleep 0.5
    keys "$save" Return
    sleep 1.5
    if find_at "push button" "&Yes" >/dev/null 2>&1; then
        shot "$2_replace"
        press "push button" "&Yes" 1.5
    fi
    sleep 3
    shot "$2"
}
said() { # whether the failure was said; the box is closed
    if wait_text "The chart could not be printed!" 5; then
        press "push button" "OK" 1
        return 0
    fi
    return 1
}

start_run
sleep "${FIRST_WAIT:-8}"
open_chart_editor
press_in "page tab" "Print" 2
shot print_to_file_00_tab

if [[ $(id -u) -eq 0 ]] && small_fs ro,size=64k && ro="$fs_dir" && small_fs size=64k && full="$fs_dir"; then
    print_into "$ro/chart.pdf" print_to_file_01_read_only
    said || fail "a print into a read-only folder was not said"
    [[ -z "$(ls -A "$ro")" ]] || fail "something was written into the read-only folder"
    echo "$name: read-only folder: said, nothing written"

    printf '%%PDF-1.4 the chart printed before\n' >"$full/chart.pdf"
    cp "$full/chart.pdf" "$work/old.pdf"
    # The rest of the small file system filled.
    dd if=/dev/zero of="$full/filler" bs=4k 2>/dev/null || true
    print_into "$full/chart.pdf" print_to_file_02_full_disk
    said || fail "a print onto a full disk was not said"
    cmp -s "$full/chart.pdf" "$work/old.pdf" || fail "the old file was not kept"
    [[ "$(ls -A "$full" | sort | tr '\n' ' ')" == "chart.pdf filler " ]] || fail "left beside it: $(ls -A "$full")"
    echo "$name: full disk: said, the old file kept byte for byte"
else
    echo "$name: not root: the read-only and the full file system are left out"
fi

printf '%%PDF-1.4 the chart printed before\n' >"$work/chart.pdf"
print_into "$work/chart.pdf" print_to_file_03_room
if wait_text "could not be printed" 2; then fail "a print with room was refused"; fi
pdfinfo "$work/chart.pdf" | grep -E '^Pages' || fail "the new file is not a whole PDF"
pdftotext -layout "$work/chart.pdf" - | tee "${shots:-$work}/print_to_file_03_room.txt" | head -20
echo "$name: done"
