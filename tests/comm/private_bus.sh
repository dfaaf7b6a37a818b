#!/bin/sh
# Runs a command with DBUS_SYSTEM_BUS_ADDRESS pointing at a private bus of
# its own, so tests never reach the machine's system bus (the BlueZ and
# NetworkManager tests start their mocks on a bus of their own as well).
set -e
pidfile=$(mktemp)
address=$(dbus-daemon --session --fork --print-address=1 --print-pid=3 3>"$pidfile")
trap 'kill "$(cat "$pidfile")" 2>/dev/null; rm -f "$pidfile"' EXIT
DBUS_SYSTEM_BUS_ADDRESS=$address "$@"
