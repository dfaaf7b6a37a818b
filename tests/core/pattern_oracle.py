# Fills language-text patterns the way the texts are meant to be read: each
# "%s", left to right, takes the next argument (an empty text once they run
# out); nothing else changes. One case a line on standard input: the
# pattern, then its arguments, separated by tabs. One filled text a line out.
import re
import sys

data = sys.stdin.buffer.read().decode("utf-8")
out = []
for line in data.split("\n")[:-1]:
    fields = line.split("\t")
    args = iter(fields[1:])
    out.append(re.sub("%s", lambda m: next(args, ""), fields[0]))
sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))
