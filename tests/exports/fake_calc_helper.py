#!/usr/bin/python3
"""Stands in for the Calc helper: answers every request, except that it
reports an error for the last cell (column 9) of row ERROR_ROW (given as
--office ROW), so no later cell of that row can see it, and ends when asked
to store."""
import json
import sys

error_row = int(sys.argv[sys.argv.index("--office") + 1])
for line in sys.stdin:
    req = json.loads(line)
    if req["op"] == "store":
        break
    ok = not (req["op"] == "set" and req["row"] == error_row and req["column"] == 9)
    result = 2 if req["op"] == "sheet_count" else None
    reply = {"id": req["id"], "ok": ok, "result": result} if ok else {"id": req["id"], "ok": False, "error": "no cell"}
    sys.stdout.write(json.dumps(reply, separators=(",", ":")) + "\n")
    sys.stdout.flush()
