"""Seeded generator of expression texts for the differential run: integers
near the 32-bit limits, floats, strings with quotes and characters outside
the BMP, fields, variables, brackets, parentheses, OR, AND, NOT, every
function with right and wrong argument counts, and deliberate junk.

The texts never hold a line break (one expression a line) and avoid
the calls whose value moves with the clock (TIME and DATE without arguments)
and FORMATNUMERIC, whose masks are checked elsewhere.
"""

import random
import re

INTS = ["0", "1", "2", "3", "7", "10", "255", "46341", "65536", "1073741824", "2147483646",
        "2147483647", "2147483648", "2147483649", "4294967296", "99999999999", "007", "12"]
FLOATS = ["1.5", "0.1", "2.5", "3.5", "0.5", "1e5", "1E20", "1e300", "1.", "1.5e3", "0.000001",
          "2147483647.5", "2147483648.4", "2147483646.5", "123456789012345678", "0.30000000000000004",
          "1e15", "999999999999999.5", "1.25", "100.0", "1e400", "1.2.3", "1e", "1.5x", "12e3e"]
STRINGS = ["'abc'", "''", "'it''s'", "'a b'", "'ZAŻÓŁĆ'", "'zażółć'", "'\U0001F600'", "'a\U0001F600b'",
           "'\uFF3A'", "'+-*/'", "' or '", "' and '", "'[x]'", "'('", "')'", "'1'", "'True'", "'A'",
           "'a'", "'B'", "' '", "'\U0001F600\U0001F601'", "'hELLO wORLD'", "'x,y'", "'Ab'", "'<>'",
           "'ĄĘ'", "'µÿǅßŉ'", "'ǆİΣ'", "'ﬀ'", "'ｚ'", "'привет'", "'ΑΒΓ'", "'日本'", "'\t'", "'\\'", "'abc"]
NAMES = ["ID", "N", "X", "S", "FLAG", "id", "n", "x", "s", "flag", "A", "B", "C", "SELF", "P", "Q", "CNT",
         "F", "AV", "APPNAME", "AppName", "APPSTARTTIME", "APPSTARTDATE", "main.id", "MAIN.N", "main.x",
         "Main.S", "MAIN.FLAG", "MAIN.ZZ", "OTHER.ID", "[ID]", "[main.n]", "[x]", "[A]", "[b]", "[appname]",
         "[SELF]", "[NOTES]", "NOTES", "nothing", "UNKNOWN", "zz", "[zz]", "[ ID]", "[]", "TRUE", "FALSE",
         "COUNT", "count", "true", "False", "Zażółć", "żółw", "[zażółć]", "not", "NOT", "ORA", "ANDY", "IF", "a.b.c", "[MAIN.ID]"]
FUNCS = {
    "IF": 3, "STR": 1, "UPPER": 1, "LOWER": 1, "PRETTY": 1, "COPY": 3, "SUM": 1, "COUNT": 0, "MAX": 1,
    "MIN": 1, "AVERAGE": 1, "TRUE": 0, "FALSE": 0, "INT": 1, "FRAC": 1, "SQRT": 1, "DIV": 2, "TYPEOF": 1,
    "TIME": 1, "DATE": 1,
}
FUNC_NAMES = sorted(FUNCS)
BINOPS = ["+", "-", "*", "/", "or", "and", "OR", "And", "=", "<>", "<", "<=", ">", ">="]
JUNK = list("()[]',+-*/<>=#$ .;!&|\"_@%\t") + ["or", "and", "not", "  ", "e", "E", "0", "9", " or ", " and ", "not ", "ż"]


# Fixed texts sent first: overflow, special values, mixed aggregates, casing.
EDGE = [
    'FRAC(1e300*1e300)',
    '1e300*1e300',
    '0-1e300*1e300',
    '1e300*1e300 - 1e300*1e300',
    'SQRT(1e300*1e300 - 1e300*1e300)',
    'INT(1e300*1e300 - 1e300*1e300)',
    'DIV(1e300*1e300, 1)',
    'DIV(1e20, 0)',
    'DIV(1, 0.4)',
    'DIV(1, 0.5)',
    'DIV(0-2147483648.5, 1)',
    'DIV(2147483646.5, 1)',
    'STR(1e300*1e300)',
    '1e400',
    '99999999999999999999999999',
    '1.',
    '1.e5',
    '1e05',
    '0.000000',
    '00',
    'SUM(N) + 0',
    'AVERAGE(N)',
    'MAX(IF(ID=2, X, ID))',
    "MIN(IF(ID=2, 'a', ID))",
    "SUM(IF(ID=2, 'a', ID))",
    "SUM(IF(ID=1, 'a', ID))",
    'SUM(IF(ID=2, TRUE, X))',
    'AVERAGE(IF(ID=2, TRUE, X))',
    'MAX(IF(ID=1, 1/0, ID))',
    'MAX(IF(ID=2, 1/0, ID))',
    'SUM(1,2)',
    'AVERAGE(1,2)',
    'MAX()',
    'COUNT()',
    '1 - [A-B] + 2',
    "10 - 'a-b' + 2",
    '2 / [X]*2',
    "'a' OR 'b'",
    'TRUE Or FALSE',
    'TRUE AND FALSE',
    'TRUE and not FALSE',
    '1 <> 1.0',
    "'' < 'a'",
    "TRUE = 'True'",
    'TRUE < 1',
    'IF(TRUE, 1, 2, 3)',
    "COPY('abc', 1)",
    "COPY('😀😀', 2, 2)",
    "COPY('😀😀', 2, 3)",
    "COPY('a😀', 2, 1)",
    "COPY('abc', 0-2147483648, 2147483647)",
    "COPY('abc', 2147483647, 2147483647)",
    'TYPEOF()',
    'TYPEOF',
    "PRETTY('')",
    "PRETTY('😀AB')",
    "LOWER('ĄĘ')",
    "COPY('abc', 2, 2147483647)",
    "COPY('ab😀', 0-2147483647+0, 2147483647)",
    "COPY('a😀b', 2147483647, 2147483647)",
    "COPY('abc', 0, 2147483647)",
    'COPY(S, 2, N)',
    'DIV(0-2147483647-1, 0-1)',
    'DIV(N, 0-1)',
    'INT(2147483647.9)',
    'INT(0-2147483648.9)',
    'SUM(N) * SUM(N)',
    '0-2147483647-1',
    '(0-2147483647-1) / (0-1)',
    '(0-2147483647-1) * (0-1)',
]

# Deep texts on either side of the nesting guard, and far beyond it.
EDGE += ["-" * 300 + "1", "+" * 300 + "1", "- " * 300 + "1", "not(" * 300 + "TRUE" + ")" * 300, "2" + "*2" * 300,
         "1" + "/1" * 300, "TRUE" + " or TRUE" * 300, "TRUE" + " and TRUE" * 300, "1" + "=1" * 300, "1" + "-1" * 300,
         "SUM(" * 260 + "ID" + ")" * 260, "COUNT" + "+COUNT" * 257, "(" * 256 + "1" + ")" * 256 + "+1",
         "1+" + "(" * 256 + "1" + ")" * 256, "(" * 5000 + "1" + ")" * 5000, "not " * 3000 + "TRUE",
         "1" + "+1" * 5000, "-" * 5000 + "1"]


class Generator:
    def __init__(self, seed):
        self.r = random.Random(seed)

    def sp(self):
        r = self.r.random()
        return "" if r < 0.25 else " " if r < 0.9 else "  "

    def atom(self):
        r = self.r.random()
        if r < 0.30:
            t = self.r.choice(INTS) if self.r.random() < 0.7 else str(self.r.randint(0, 2**31 + 5))
        elif r < 0.06:
            t = self.agg()
        elif r < 0.45:
            t = self.r.choice(FLOATS)
        elif r < 0.65:
            t = self.r.choice(STRINGS)
        else:
            t = self.r.choice(NAMES)
        return t

    def expr(self, depth):
        r = self.r.random()
        if depth <= 0 or r < 0.25:
            return self.atom()
        if r < 0.55:
            op = self.r.choice(BINOPS)
            a, b = self.expr(depth - 1), self.expr(depth - 1)
            if op.isalpha():
                return a + " " + op + " " + b
            return a + self.sp() + op + self.sp() + b
        if r < 0.65:
            return "(" + self.sp() + self.expr(depth - 1) + self.sp() + ")"
        if r < 0.72:
            pre = self.r.choice(["not ", "NOT ", "not", "-", "- ", "+", "-(", "not("])
            return pre + self.expr(depth - 1) + (")" if pre.endswith("(") else "")
        name = self.r.choice(FUNC_NAMES)
        if self.r.random() < 0.1:
            name = name.lower()
        n = FUNCS[name.upper()]
        if self.r.random() < 0.15:
            n = self.r.choice([0, 1, 2, 3, 4])
        if n == 0 and self.r.random() < 0.6:
            return name + ("" if self.r.random() < 0.7 else "()")
        args = [self.expr(depth - 1) for _ in range(n)]
        if name.upper() == "COPY" and n == 3 and self.r.random() < 0.7:
            args[1] = self.r.choice(["0", "1", "2", "3", "5", "0-1", "-2", "ID", "N"])
            args[2] = self.r.choice(["0", "1", "2", "3", "10", "0-1", "-1", "ID"])
        if name.upper() == "IF" and n == 3 and self.r.random() < 0.7:
            args[0] = self.expr(depth - 1) + self.r.choice([" > ", "<", " = ", "<>"]) + self.atom()
        sep = self.r.choice([",", ", ", " , "])
        return name + "(" + sep.join(args) + ")"

    # Well-typed expressions, so that values (not only errors) meet.
    def num(self, depth):
        r = self.r.random()
        if depth <= 0 or r < 0.3:
            return self.r.choice([self.r.choice(INTS[:14]), self.r.choice(FLOATS[:20]), "ID", "N", "X", "A", "C",
                                  "F", "COUNT", "main.n", "[x]", str(self.r.randint(-5, 2**31 - 1)),
                                  "%.*f" % (self.r.randint(0, 6), self.r.uniform(-1e6, 1e6))])
        if r < 0.6:
            op = self.r.choice("+-*/")
            return self.num(depth - 1) + self.sp() + op + self.sp() + self.num(depth - 1)
        if r < 0.7:
            return "(" + self.num(depth - 1) + ")"
        if r < 0.75:
            return "-" + self.num(depth - 1)
        f = self.r.choice(["INT", "FRAC", "SQRT", "DIV", "SUM", "MAX", "MIN", "AVERAGE", "IF", "INT"])
        if f == "DIV":
            return "DIV(" + self.num(depth - 1) + ", " + self.num(depth - 1) + ")"
        if f == "IF":
            return "IF(" + self.cond(depth - 1) + ", " + self.num(depth - 1) + ", " + self.num(depth - 1) + ")"
        return f + "(" + self.num(depth - 1) + ")"

    def text(self, depth):
        r = self.r.random()
        if depth <= 0 or r < 0.3:
            return self.r.choice(STRINGS[:-1] + ["S", "B", "APPNAME", "[main.s]"])
        if r < 0.55:
            return self.text(depth - 1) + self.sp() + "+" + self.sp() + self.r.choice([self.text, self.num])(depth - 1)
        f = self.r.choice(["UPPER", "LOWER", "PRETTY", "COPY", "STR", "MAX", "MIN", "IF", "TYPEOF"])
        if f == "COPY":
            return "COPY(" + self.text(depth - 1) + ", " + self.r.choice(["0", "1", "2", "3", "0-1", "ID", "N"]) + \
                ", " + self.r.choice(["0", "1", "2", "4", "0-1", "ID", "N"]) + ")"
        if f == "STR":
            return "STR(" + self.num(depth - 1) + ")"
        if f == "IF":
            return "IF(" + self.cond(depth - 1) + ", " + self.text(depth - 1) + ", " + self.text(depth - 1) + ")"
        if f == "TYPEOF":
            return "TYPEOF(" + self.expr(depth - 1) + ")"
        return f + "(" + self.text(depth - 1) + ")"

    def cond(self, depth):
        r = self.r.random()
        if depth <= 0 or r < 0.2:
            return self.r.choice(["TRUE", "FALSE", "FLAG", "true"])
        if r < 0.6:
            kind = self.r.choice([self.num, self.text])
            return kind(depth - 1) + self.sp() + self.r.choice(["=", "<>", "<", "<=", ">", ">="]) + self.sp() + \
                kind(depth - 1)
        if r < 0.85:
            return self.cond(depth - 1) + self.r.choice([" or ", " and ", " OR ", " And "]) + self.cond(depth - 1)
        return "not " + self.cond(depth - 1)

    # Aggregates over values whose kind changes from record to record.
    def agg(self):
        f = self.r.choice(["SUM", "AVERAGE", "MAX", "MIN", "COUNT"])
        kinds = ["ID", "N", "X", "S", "FLAG", "1.5", "'b'", "1 / 0", "2147483647", "TRUE", "-N", "main.x * 2"]
        v = "IF(ID %s %d, %s, %s)" % (self.r.choice(["=", "<", ">"]), self.r.randint(1, 3),
                                      self.r.choice(kinds), self.r.choice(kinds))
        if f == "COUNT":
            return "COUNT" if self.r.random() < 0.5 else "COUNT(%s)" % v
        t = "%s(%s)" % (f, v)
        if self.r.random() < 0.3:
            t = self.r.choice(["TYPEOF", "STR", "INT"]) + "(" + t + ")"
        if self.r.random() < 0.2:
            t += self.r.choice([" + ", " - ", " * ", " / ", " < "]) + self.agg()
        return t

    def junk(self, t):
        for _ in range(self.r.randint(1, 3)):
            k = self.r.random()
            p = self.r.randint(0, len(t))
            if k < 0.5:
                t = t[:p] + self.r.choice(JUNK) + t[p:]
            elif k < 0.8 and t:
                t = t[:p] + t[p + 1:]
            else:
                t = t[:p]
        return t

    def deep(self):
        k = self.r.randint(250, 262)
        kind = self.r.random()
        if kind < 0.4:
            return "(" * k + self.atom() + ")" * k
        if kind < 0.6:
            return "not " * k + "TRUE"
        if kind < 0.8:
            return "1" + "+1" * k
        return "IF(TRUE," * k + "1" + ",0)" * k

    # TIME or DATE as a name, or called without an argument (junk can make one).
    CLOCK = re.compile(r"(?<![A-Z])(TIME|DATE)(?!\(\s*[^)\s])")

    def case(self):
        while True:
            t = self.one()
            if not self.CLOCK.search(t.upper()):
                return t

    def one(self):
        r = self.r.random()
        if r < 0.004:
            t = self.deep()
        elif r < 0.01:
            t = self.r.choice(["", " ", "()", "not", "(  )", "IF(,,)", "IF(TRUE,,1)", "SUM()", "x(", "[", "'"])
        elif r < 0.06:
            t = self.agg()
        elif r < 0.45:
            d = self.r.choice([1, 2, 3, 4])
            t = self.r.choice([self.num, self.num, self.text, self.cond])(d)
        else:
            t = self.expr(self.r.choice([0, 1, 2, 2, 3, 3, 4, 5]))
            if self.r.random() < 0.15:
                t = self.junk(t)
        return t.replace("\n", " ").replace("\r", " ")


def cases(seed, count, first=()):
    """count texts: first, then EDGE, then seeded ones."""
    fixed = (list(first) + EDGE)[:count]
    g = Generator(seed)
    return fixed + [g.case() for _ in range(count - len(fixed))]
