# File names from machine texts: every character (code point) that is not an
# ASCII digit, letter or underscore becomes one underscore. One text a line
# on standard input, its file name a line out.
import re
import sys

data = sys.stdin.buffer.read().decode("utf-8")
out = [re.sub(r"[^0-9A-Za-z_]", "_", line, flags=re.ASCII) for line in data.split("\n")[:-1]]
sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))
