"""Replays route programs and checks where and how long the axis dwells.

Reads a manifest (one JSON object per line: the program file, its dialect and
the parameters it was made from). Each ISO program runs through the standalone
rs274 interpreter (its canonical output: STRAIGHT_FEED with absolute
positions, DWELL with P as written); each conversational program is first
translated ("L IX<n>" -> incremental "G1 X<n>", "M99" -> a dwell, other lines
dropped) and run the same way. The dwells must match, in order, what a model of
the measuring procedure expects: the positions the axis must stand at, written
here in absolute terms from the description of each positioning method.

Exit status 0 when every program matches; the first mismatches are printed.
"""
import json
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

RS274 = os.environ.get("RS274", "rs274")
FEED = re.compile(r"STRAIGHT_FEED\(([-0-9.]+),")
DWELL = re.compile(r"DWELL\(([-0-9.]+)\)")


def model(p):
    """Dwells (absolute position, P) the procedure needs."""
    iso = p["dialect"] == "iso"
    N, Z, S, D, T = p["points"], p["cycles"], p["step"], p["moveaway"], p["dwell_ms"]
    B = p["base"] if iso else 0
    u = 1 if p["step_field"] > 0 else -1  # "forward": the run direction
    out = []
    pos = B

    def at(x):
        nonlocal pos
        pos = x

    def dwell():
        out.append((pos, T if iso else None))

    if iso:
        out.append((B, 5000))
    # Approach the base point from behind.
    at(B - u * D); dwell(); at(B)
    if iso:
        dwell()
    m = p["method"]
    if m == 0:
        end = B + N * S
        for c in range(Z):
            if c:
                at(B - u * D); dwell(); at(B); dwell()
            for i in range(1, N + 1):
                at(B + i * S); dwell()
            at(end + u * D); dwell(); at(end); dwell()
            if p["oneway"]:
                at(B)
            else:
                for i in range(N - 1, -1, -1):
                    at(B + i * S); dwell()
    elif m in (1, 2):
        for k in range(N):
            x = B + k * S
            if k:
                at(x); dwell()
            if m == 1:
                for c in range(Z):
                    if c:
                        at(x - u * D); dwell(); at(x); dwell()
                    at(x + u * D); dwell(); at(x); dwell()
            else:
                for _ in range(Z - 1):
                    at(x - u * D); dwell(); at(x); dwell()
                for _ in range(Z):
                    at(x + u * D); dwell(); at(x); dwell()
    elif m == 3:
        # Positions 0..N-1 are the points, N the overrun beyond the last one.
        # Around a point the axis steps back by the step (as entered, signed).
        x = B
        for k in range(N + 1):
            d = D if k in (0, N) else S
            for _ in range(Z - 1 if k == 0 else Z):
                dwell(); at(x - u * d); dwell(); at(x)
            if k == 0:
                dwell()
            if k == N - 1:
                x = x + u * D
            elif k < N:
                x = x + S
            at(x)
        if not iso:
            dwell()
    return out


def run_rs274(text, tmpdir, name):
    path = os.path.join(tmpdir, name + ".ngc")
    outp = os.path.join(tmpdir, name + ".out")
    with open(path, "w", newline="\n") as f:
        f.write(text)
    tbl = os.path.join(tmpdir, "empty.tbl")
    # Each run keeps its parameter file apart: runs side by side must not
    # share the one in the working folder.
    var = os.path.join(tmpdir, name + ".var")
    open(var, "w").close()
    # rs274 maps its tool table to a file in the home folder, truncated by
    # every run: another run anywhere on the machine (another test suite, a
    # second checkout) would pull the file from under this one (SIGBUS).
    # Each run here has a home of its own.
    home = os.path.join(tmpdir, name + ".home")
    os.makedirs(home, exist_ok=True)
    r = subprocess.run([RS274, "-g", "-t", tbl, "-v", var, path, outp], capture_output=True, text=True,
                       timeout=120, cwd=tmpdir, env=dict(os.environ, HOME=home))
    errors = [l for l in (r.stdout + r.stderr).split("\n") if l.strip() and l.strip() != "executing"]
    if r.returncode != 0 or errors:
        raise RuntimeError("rs274 refused %s: rc %d %s" % (name, r.returncode, errors[:3]))
    dwells, x = [], None
    with open(outp) as f:
        for line in f:
            m = FEED.search(line)
            if m:
                x = float(m.group(1))
            m = DWELL.search(line)
            if m:
                dwells.append((x, float(m.group(1))))
    return dwells


def iso_text(lines):
    # rs274 refuses a bare G53 (it must come with a G0/G1 move); it selects no
    # offset here anyway.
    return "\n".join(l for l in lines if l != "G53") + "\n"


def conversational_text(lines):
    out = ["%", "G90 G1 X0 F100", "G91"]
    for l in lines:
        m = re.fullmatch(r"L IX(-?\d+)", l)
        if m:
            out.append("G1 X" + m.group(1))
        elif l == "M99":
            out.append("G4 P1")
    out += ["M2", "%"]
    return "\n".join(out) + "\n"


def check(entry, tmpdir):
    with open(entry["file"], newline="") as f:
        raw = f.read()
    if not raw.endswith("\r\n") or "\n" in raw.replace("\r\n", ""):
        return "%s: lines not ended by CR LF" % entry["file"]
    lines = raw.split("\r\n")[:-1]
    name = os.path.basename(entry["file"])
    iso = entry["dialect"] == "iso"
    got = run_rs274(iso_text(lines) if iso else conversational_text(lines), tmpdir, name)
    want = model(entry)
    if not iso:
        got = [(x, None) for x, _ in got]
    got = [(round(x, 4) if x is not None else None, t) for x, t in got]
    want = [(float(x), None if t is None else float(t)) for x, t in want]
    if got != want:
        for i, (g, w) in enumerate(zip(got, want)):
            if g != w:
                return "%s: dwell %d at %s, expected %s (%d dwells, expected %d)" % (
                    name, i, g, w, len(got), len(want))
        return "%s: %d dwells, expected %d" % (name, len(got), len(want))
    return None


def main():
    with open(sys.argv[1]) as f:
        entries = [json.loads(l) for l in f if l.strip()]
    with tempfile.TemporaryDirectory() as tmpdir:
        open(os.path.join(tmpdir, "empty.tbl"), "w").close()
        # Four runs side by side: each has its own home and parameter file
        # (run_rs274), and a run spends half its time starting up.
        with ThreadPoolExecutor(max_workers=4) as pool:
            results = list(pool.map(lambda e: check(e, tmpdir), entries))
    failures = [r for r in results if r]
    for r in failures[:20]:
        print(r)
    print("%d programs replayed, %d mismatched" % (len(entries), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
