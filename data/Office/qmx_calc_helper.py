#!/usr/bin/python3
"""Calc automation for the spreadsheet export of readings.

QMX runs this with the system Python and its office automation module and
sends one JSON request per line on standard input; each gets one JSON reply
line on standard output: {"id": n, "ok": true, "result": ...} or
{"id": n, "ok": false, "error": "..."}.  The office is reached over a UNO pipe
whose name comes from the system's random source, so it never listens on a
network port.  End of input ends the helper; the office and its document stay.
"""
import io
import json
import os
import re
import secrets
import subprocess
import sys
import time

# Replies go to the real standard output only; anything else printed goes to
# standard error.
REPLIES = os.fdopen(os.dup(1), "w", buffering=1, encoding="utf-8")
os.dup2(2, 1)
sys.stdout = sys.stderr
# A request that is not UTF-8 still gets its reply.
sys.stdin = io.TextIOWrapper(sys.stdin.buffer, encoding="utf-8", errors="replace")

import uno  # noqa: E402

# QMX passes its own limit; this one serves a helper run by hand.
START_SECONDS = 120
PLAIN_NUMBER = re.compile(r"-?[0-9]+(\.[0-9]+)?")


class Calc:
    def __init__(self, office, profile, headless, start_seconds):
        self.start_seconds = start_seconds
        self.office = office
        self.profile = profile
        self.headless = headless
        self.process = None
        self.desktop = None
        self.pipe = None
        self.pending = None  # the document the last open made
        self.target = None   # the sheet cells go to
        self.target_doc = None

    def _alive(self):
        if self.desktop is None:
            return False
        try:
            self.desktop.getComponents()
            return True
        except Exception:
            return False

    def _start_office(self):
        pipe = "qmx_" + secrets.token_hex(16)
        args = [self.office, "--norestore", "--nologo", "--nodefault", "--nolockcheck",
                "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % pipe]
        if self.headless:
            args.insert(1, "--headless")
        if self.profile:
            args.append("-env:UserInstallation=" + uno.systemPathToFileUrl(os.path.abspath(self.profile)))
        self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, start_new_session=True, close_fds=True)
        self.pipe = pipe
        self._connect(time.monotonic() + self.start_seconds)

    def _connect(self, deadline):
        # An office on a fresh profile restarts once after making it, so a
        # first connection may die under us: try again until the deadline.
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        while True:
            try:
                ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe)
                desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
                desktop.getComponents()
                self.desktop = desktop
                return
            except Exception:
                if time.monotonic() > deadline or (self.process and self.process.poll() not in (None, 81)):
                    raise RuntimeError("the office did not start")
                time.sleep(0.2)

    def _load_arguments(self):
        # The operator watches the sheet fill. An office without a display
        # cannot show a document window, so there it stays hidden.
        if not self.headless:
            return ()
        from com.sun.star.beans import PropertyValue
        hidden = PropertyValue()
        hidden.Name = "Hidden"
        hidden.Value = True
        return (hidden,)

    def open(self, req):
        deadline = time.monotonic() + self.start_seconds
        if not self._alive():
            self._start_office()
        while True:
            try:
                self.pending = self.desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0,
                                                                 self._load_arguments())
                break
            except Exception:
                if time.monotonic() > deadline or self.pipe is None:
                    raise
                time.sleep(0.2)
                self._connect(deadline)
        return self.process.pid if self.process else None

    def sheet_count(self, req):
        return self.pending.getSheets().getCount()

    def insert_sheet(self, req):
        self.pending.getSheets().insertNewByName(req["name"], req["position"])

    def remove_sheet(self, req):
        sheets = self.pending.getSheets()
        sheets.removeByName(sheets.getByIndex(req["index"]).getName())

    def use_sheet(self, req):
        self.target = self.pending.getSheets().getByName(req["name"])
        self.target_doc = self.pending

    def set(self, req):
        if self.target is None:
            raise RuntimeError("no sheet")
        cell = self.target.getCellByPosition(req["column"], req["row"])
        text = req["text"]
        # A bare number ("1") stays a number. Any other text is written as it
        # is: read as input, "=..." would become a formula and "45.3 %" the
        # number 0.453.
        if PLAIN_NUMBER.fullmatch(text):
            cell.setFormula(text)
        else:
            cell.setString(text)

    def store(self, req):
        from com.sun.star.beans import PropertyValue
        filt = PropertyValue()
        filt.Name = "FilterName"
        filt.Value = "calc8"
        self.target_doc.storeToURL(uno.systemPathToFileUrl(os.path.abspath(req["path"])), (filt,))

    def show(self, req):
        return None


OPERATIONS = {"open", "sheet_count", "insert_sheet", "remove_sheet", "use_sheet", "set", "store", "show"}


def main(argv):
    office = "/usr/lib/libreoffice/program/soffice"
    profile = None
    headless = False
    start_seconds = START_SECONDS
    i = 1
    while i < len(argv):
        if argv[i] == "--office":
            office = argv[i + 1]
            i += 1
        elif argv[i] == "--profile":
            profile = argv[i + 1]
            i += 1
        elif argv[i] == "--headless":
            headless = True
        elif argv[i] == "--start-seconds":
            start_seconds = int(argv[i + 1])
            i += 1
        i += 1
    calc = Calc(office, profile, headless, start_seconds)
    for line in sys.stdin:
        req_id = None
        try:
            req = json.loads(line)
            req_id = req.get("id")
            op = req["op"]
            if op not in OPERATIONS:
                raise RuntimeError("unknown request")
            result = getattr(calc, op)(req)
            reply = {"id": req_id, "ok": True, "result": result}
        except Exception as exc:  # every failure is a reply, never the helper's end
            reply = {"id": req_id, "ok": False, "error": str(exc)}
        REPLIES.write(json.dumps(reply, separators=(",", ":")) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
