#!/usr/bin/python3
"""Helper of the private-bus fixture: waits for a name on the system bus and
calls methods of python3-dbusmock templates there (DBUS_SYSTEM_BUS_ADDRESS
points at the private bus).

  dbus_mock.py wait NAME [SECONDS]
  dbus_mock.py call NAME PATH INTERFACE METHOD [PYTHON-ARGUMENTS]
"""
import sys
import time

import dbus


def main():
    bus = dbus.SystemBus()
    if sys.argv[1] == 'wait':
        name = sys.argv[2]
        deadline = time.time() + float(sys.argv[3] if len(sys.argv) > 3 else 10)
        while time.time() < deadline:
            if bus.name_has_owner(name):
                return 0
            time.sleep(0.05)
        return 1
    if sys.argv[1] == 'call':
        name, path, interface, method = sys.argv[2:6]
        args = eval('[' + (sys.argv[6] if len(sys.argv) > 6 else '') + ']', {'dbus': dbus})
        result = getattr(dbus.Interface(bus.get_object(name, path), interface), method)(*args)
        print(result if result is not None else '')
        return 0
    return 2


if __name__ == '__main__':
    sys.exit(main())
