"""An evaluator of the report expression language written on its own, from
the language's written rules, to check the engine's evaluator against.

It compiles a text into a tree (the order of evaluation is the engine's:
operands left to right, every argument before its function, nothing
short-circuited) and evaluates it against a small fixed dataset and two
environments, the same ones the engine's driver program sets up (DRIVER.md).

Values are (kind, payload) pairs; kinds are the strings the driver prints.
Strings are Python str; where the language counts or orders UTF-16 code
units (ordering, COPY) they are turned into code units for that step.
"""

import decimal
import math
import re

INT, FLOAT, STRING, BOOL, ERROR = "integer", "float", "string", "boolean", "error"

MAX_LEVEL = 256


def err(msg=""):
    return (ERROR, msg)


def wrap32(v):
    return ((v + 0x80000000) & 0xFFFFFFFF) - 0x80000000


# ---- float text: 15 significant digits, general format ----------------------

# The runtime's float text: the double's own 18 significant digits (1.005 is
# 1.00499999999999989), rounded to 15 with a tie away from zero:
# 999999999999996.5 gives ...997, and -99999999998289149952, whose 18 digits
# end in ...891|500, gives ...892.
_ROUND15 = decimal.Context(prec=15, rounding=decimal.ROUND_HALF_UP)


def float_to_str(v):
    if math.isnan(v):
        return "NAN"
    if math.isinf(v):
        return "INF" if v > 0 else "-INF"
    if v == 0:
        return "0"
    d = _ROUND15.plus(decimal.Decimal("%.17e" % v))
    sign, dig, exp10 = d.as_tuple()
    neg = bool(sign)
    digits = "".join(map(str, dig))
    e = exp10 + len(digits) - 1
    digits = digits.rstrip("0")
    if -4 <= e < 15:
        if e >= 0:
            ip = digits[:e + 1].ljust(e + 1, "0")
            fp = digits[e + 1:]
        else:
            ip = "0"
            fp = "0" * (-e - 1) + digits
        out = ip + ("." + fp if fp else "")
    else:
        out = digits[0] + ("." + digits[1:] if len(digits) > 1 else "") + "E" + ("-" if e < 0 else "") + str(abs(e))
    return ("-" if neg else "") + out


def result_to_text(v):
    k, p = v
    if k == INT:
        return str(p)
    if k == FLOAT:
        return float_to_str(p)
    if k == STRING:
        return p
    if k == BOOL:
        return "True" if p else "False"
    raise ValueError("Error in expression : %s" % p)


def utf16(s):
    return s.encode("utf-16-be", "surrogatepass")


def units(s):
    b = s.encode("utf-16-le", "surrogatepass")
    return [b[i] | (b[i + 1] << 8) for i in range(0, len(b), 2)]


_LONE = re.compile("[\ud800-\udfff]")


def from_units(u):
    # Strings are held as UTF-8, which has no place for half a pair: a half
    # that COPY cuts off (from a start below 1) is dropped.
    s = b"".join(bytes((c & 0xFF, c >> 8)) for c in u).decode("utf-16-le", "surrogatepass")
    return _LONE.sub("", s)


# Casing maps one character to one character (the simple Unicode mappings):
# a character whose full mapping is longer, such as ß, ŉ or the ligature ﬀ,
# stays as it is; İ lower-cases to i; Σ becomes σ wherever it stands.
_SIMPLE_LOWER = {"\u0130": "i"}


def _one(c, full, special):
    m = special.get(c)
    if m is None:
        m = full(c)
        if len(m) != 1:
            m = c
    return m


def upper(s):
    if s.isascii():
        return s.upper()
    return "".join(_one(c, str.upper, {}) for c in s)


def lower(s):
    if s.isascii():
        return s.lower()
    return "".join(_one(c, str.lower, _SIMPLE_LOWER) for c in s)


# ---- the context: dataset and environments ----------------------------------

class Field:
    def __init__(self, name, kind, values):
        self.name, self.kind, self.values = name, kind, values


class DataSet:
    def __init__(self, name, fields):
        self.name = name
        self.fields = fields
        self.record = 0

    def find(self, name):
        u = name.upper()
        for f in self.fields:
            if f.name.upper() == u:
                return f
        return None


class Variable:
    def __init__(self, expression):
        self.expression = expression
        self.tree = None
        self.in_evaluate = False

    def evaluate(self):
        if self.in_evaluate:
            return err("Recursive calls not allowed")
        self.in_evaluate = True
        try:
            return self.tree.evaluate(False)
        finally:
            self.in_evaluate = False


class Environment:
    def __init__(self, datasets):
        self.names = []
        self.vars = {}
        self.datasets = datasets

    def define(self, name, expression):
        u = name.upper()
        if u not in self.vars:
            self.names.append(u)
            self.vars[u] = Variable(expression)

    def find(self, name):
        return self.vars.get(name.upper())

    def acquire(self, global_env):
        for n in self.names:
            v = self.vars[n]
            v.tree = compile_text(v.expression, self.datasets, self, global_env)


class Context:
    """The driver's fixed world (DRIVER.md)."""

    def __init__(self):
        self.main = DataSet("MAIN", [
            Field("ID", INT, [1, 2, 3]),
            Field("N", INT, [2147483647, -5, 100]),
            Field("X", FLOAT, [2.5, -0.125, 1e20]),
            Field("S", STRING, ["abc", "Zażółć", "\U0001F600x"]),
            Field("FLAG", BOOL, [True, False, True]),
        ])
        self.datasets = [self.main]
        self.global_env = Environment([])
        self.global_env.define("AppName", "'QMX'")
        self.local_env = Environment(self.datasets)
        for name, expr in [("A", "1"), ("B", "'x'"), ("C", "A + ID"), ("ID", "'shadow'"),
                           ("SELF", "SELF + 1"), ("P", "Q * 2"), ("Q", "P + 1"), ("CNT", "COUNT"),
                           ("F", "X * 2"), ("AV", "AVERAGE(N)"),
                           ("APPSTARTTIME", "'12:00:00'"), ("APPSTARTDATE", "'2026-01-01'")]:
            self.local_env.define(name, expr)
        self.global_env.acquire(self.global_env)
        self.local_env.acquire(self.global_env)

    def run(self, text):
        """Compile, reset, one accumulate pass per record, evaluate on the last."""
        tree = compile_text(text, self.datasets, self.local_env, self.global_env)
        tree.reset()
        for r in range(3):
            self.main.record = r
            tree.evaluate(True)
        self.main.record = 2
        return tree.evaluate(False)


# ---- elements ---------------------------------------------------------------

class Node:
    def reset(self):
        for c in self.children():
            c.reset()

    def children(self):
        return ()


class Const(Node):
    def __init__(self, value):
        self.value = value

    def evaluate(self, agg):
        return self.value


class FieldNode(Node):
    def __init__(self, ds, field):
        self.ds, self.field = ds, field

    def evaluate(self, agg):
        return (self.field.kind, self.field.values[self.ds.record])


class Wrapper(Node):
    def __init__(self, var):
        self.var = var

    def evaluate(self, agg):
        return self.var.evaluate()


class Not(Node):
    def __init__(self, inner):
        self.inner = inner

    def children(self):
        return (self.inner,)

    def evaluate(self, agg):
        v = self.inner.evaluate(agg)
        if v[0] == BOOL:
            return (BOOL, not v[1])
        return err("Invalid use of NOT")


OPS = ["<", "<=", ">", ">=", "=", "<>", "+", "-", "OR", "*", "/", "AND"]


def coerce(a, b):
    if a[0] == b[0]:
        return a, b
    if a[0] == INT and b[0] == FLOAT:
        return (FLOAT, float(a[1])), b
    if a[0] == FLOAT and b[0] == INT:
        return a, (FLOAT, float(b[1]))
    return (STRING, result_to_text(a)), (STRING, result_to_text(b))


def apply_op(code, a, b):
    if a[0] != ERROR and b[0] != ERROR and a[0] != b[0]:
        a, b = coerce(a, b)
    if a[0] == ERROR:
        return a
    if b[0] == ERROR:
        return b
    k = a[0]
    x, y = a[1], b[1]
    op = OPS[code]
    if code <= 3:
        if k == BOOL:
            return err("Operator %s is not compatible with %s expressions" % (op, "boolean"))
        if k == STRING:
            x, y = utf16(x), utf16(y)
        r = {0: x < y, 1: x <= y, 2: x > y, 3: x >= y}[code]
        return (BOOL, r)
    if code == 4:
        return (BOOL, x == y)
    if code == 5:
        return (BOOL, x != y)
    if code in (8, 11):
        name = op
        if k == INT:
            return (INT, wrap32(x | y) if code == 8 else wrap32(x & y))
        if k == BOOL:
            return (BOOL, (x or y) if code == 8 else (x and y))
        what = "numeric" if k == FLOAT else "string"
        return err("Operator %s is not compatible with %s expressions" % (name, what))
    verb = {6: "add", 7: "subtract", 9: "multiply", 10: "divide"}[code]
    if k == BOOL:
        return err("Cannot %s %s expressions" % (verb, "boolean"))
    if k == STRING:
        if code == 6:
            return (STRING, x + y)
        return err("Cannot %s %s expressions" % (verb, "string"))
    if code == 10:
        if y == 0:
            return err("Cannot divide by 0")
        return (FLOAT, float(x) / float(y))
    if k == INT:
        r = x + y if code == 6 else x - y if code == 7 else x * y
        return (INT, wrap32(r))
    try:
        r = x + y if code == 6 else x - y if code == 7 else x * y
    except OverflowError:
        r = math.inf
    return (FLOAT, r)


class Op(Node):
    def __init__(self, code, left, right):
        self.code, self.left, self.right = code, left, right

    def children(self):
        return (self.left, self.right)

    def evaluate(self, agg):
        a = self.left.evaluate(agg)
        b = self.right.evaluate(agg)
        return apply_op(self.code, a, b)


class Func(Node):
    def __init__(self, name, args):
        self.name, self.args = name, args
        self.init_state()

    def init_state(self):
        pass

    def children(self):
        return self.args

    def reset(self):
        Node.reset(self)
        self.reset_state()

    def reset_state(self):
        pass

    def evaluate(self, agg):
        vals = [a.evaluate(agg) for a in self.args]
        if agg:
            self.accumulate(vals)
        return self.compute(vals)

    def accumulate(self, vals):
        pass


def numeric(v):
    return v[0] in (INT, FLOAT)


def round_half_even(x):
    return int(round(x))  # Python rounds halves to the even neighbour


class Plain(Func):
    def compute(self, v):
        n = self.name
        c = len(v)
        if n == "IF":
            if c == 3 and v[0][0] == BOOL:
                return v[1] if v[0][1] else v[2]
            return err("Wrong arguments for IF")
        if n in ("TRUE", "FALSE"):
            return (BOOL, n == "TRUE") if c == 0 else err("Too many arguments")
        if n == "TYPEOF":
            if c == 1:
                return (STRING, {INT: "INTEGER", FLOAT: "FLOAT", STRING: "STRING", BOOL: "BOOLEAN",
                                 ERROR: "ERROR"}[v[0][0]])
            return err("Wrong arguments for TypeOf")
        if n == "INT":
            if c == 1 and v[0][0] == INT:
                return v[0]
            if c == 1 and v[0][0] == FLOAT:
                x = v[0][1]
                if math.isfinite(x):
                    t = math.trunc(x)
                    if -2**31 <= t < 2**31:
                        return (INT, t)
            return err("Wrong arguments for INT")
        if n == "FRAC":
            if c == 1 and v[0][0] == INT:
                return (FLOAT, 0.0)
            if c == 1 and v[0][0] == FLOAT:
                x = v[0][1]
                if math.isfinite(x):
                    return (FLOAT, x - math.trunc(x))
                return (FLOAT, math.nan)
            return err()
        if n == "SQRT":
            if c == 1 and numeric(v[0]):
                x = float(v[0][1])
                if x < 0:
                    return err("Invalid argument to SQRT function")
                return (FLOAT, math.sqrt(x))
            return err("Invalid argument to SQRT function")
        if n == "DIV":
            if c == 2 and numeric(v[0]) and numeric(v[1]):
                ab = []
                for k, x in v:
                    if k == FLOAT:
                        if not math.isfinite(x):
                            return err("Wrong arguments for DIV")
                        x = round_half_even(x)
                    if not -2**31 <= x < 2**31:
                        return err("Wrong arguments for DIV")
                    ab.append(x)
                a, b = ab
                if b == 0:
                    return err("Division by Zero")
                q = abs(a) // abs(b)
                q = q if (a < 0) == (b < 0) else -q
                if not -2**31 <= q < 2**31:
                    return err("Wrong arguments for DIV")
                return (INT, q)
            return err("Wrong arguments for DIV")
        if n == "STR":
            if c == 1 and v[0][0] in (INT, FLOAT, BOOL):
                return (STRING, result_to_text(v[0]))
            return err("Conversion error")
        if n in ("UPPER", "LOWER", "PRETTY"):
            if c != 1:
                return err("Missing argument for %s" % n)
            if v[0][0] != STRING:
                return err(v[0][1] if v[0][0] in (STRING, ERROR) else "")
            s = v[0][1]
            if n == "UPPER":
                return (STRING, upper(s))
            if n == "LOWER":
                return (STRING, lower(s))
            return (STRING, upper(s[:1]) + lower(s[1:]))
        if n in ("TIME", "DATE"):
            # Only the calls with arguments are deterministic.
            return err()
        if n == "COPY":
            if c == 3 and v[0][0] == STRING and v[1][0] == INT and v[2][0] == INT:
                return (STRING, copy(v[0][1], v[1][1], v[2][1]))
            return err()
        raise AssertionError(n)


def is_high(u):
    return 0xD800 <= u <= 0xDBFF


def is_low(u):
    return 0xDC00 <= u <= 0xDFFF


def copy(s, start, length):
    u = units(s)
    n = len(u)
    if start == 0:
        start = 1
    if length > 0 and 1 <= start <= n and is_low(u[start - 1]):
        start += 1
        length -= 1
    last = start + length - 1
    if length > 0 and 1 <= last <= n and is_high(u[last - 1]):
        length -= 1
    if start < 1:
        start = 1
    if start > n or length < 0:
        return ""
    return from_units(u[start - 1:start - 1 + length])


class Sum(Func):
    def init_state(self):
        self.total = (INT, 0)
        self.assigned = False

    def reset_state(self):
        self.assigned = False

    def sum_step(self, vals):
        if len(vals) != 1:
            self.total = err()
            return
        v = vals[0]
        if not self.assigned:
            self.total = v if numeric(v) else err()
        else:
            t = self.total
            if t[0] == ERROR:
                pass  # an error total stays an error
            elif v[0] == STRING:
                self.total = err()
            elif numeric(v):
                if t[0] == INT and v[0] == INT:
                    self.total = (INT, wrap32(t[1] + v[1]))
                else:
                    self.total = (FLOAT, float(t[1]) + float(v[1]))
        self.assigned = True

    def accumulate(self, vals):
        self.sum_step(vals)

    def compute(self, vals):
        return self.total if self.assigned else (INT, 0)


class Average(Sum):
    def init_state(self):
        Sum.init_state(self)
        self.count = 0
        self.average = (INT, 0)

    def reset_state(self):
        Sum.reset_state(self)
        self.count = 0
        self.average = (FLOAT, 0.0)

    def accumulate(self, vals):
        self.sum_step(vals)
        self.count += 1
        t = self.total
        if numeric(t):
            self.average = (FLOAT, float(t[1]) / self.count)
        else:
            self.average = err()

    def compute(self, vals):
        return self.average


class MaxMin(Func):
    def init_state(self):
        self.best = (INT, 0)
        self.assigned = False

    def reset_state(self):
        self.assigned = False

    def accumulate(self, vals):
        if len(vals) != 1:
            self.best = err()
            return
        v = vals[0]
        if not self.assigned:
            self.best = v
            self.assigned = True
            return
        b = self.best
        if b[0] == ERROR:
            return
        if b[0] == v[0]:
            x, y = v[1], b[1]
            if b[0] == STRING:
                x, y = utf16(x), utf16(y)
        elif numeric(b) and numeric(v):
            x, y = float(v[1]), float(b[1])
        else:
            return  # another kind is skipped
        if (x > y) if self.name == "MAX" else (x < y):
            self.best = v

    def compute(self, vals):
        return self.best if self.assigned else (INT, 0)


class Count(Func):
    def init_state(self):
        self.count = 0

    def reset_state(self):
        self.count = 0

    def evaluate(self, agg):
        vals = [a.evaluate(agg) for a in self.args]
        if vals:
            return err("COUNT - Too many arguments")
        if agg:
            self.count += 1
        return (INT, self.count)


FUNCTIONS = {
    "IF": Plain, "STR": Plain, "UPPER": Plain, "LOWER": Plain, "PRETTY": Plain, "TIME": Plain,
    "DATE": Plain, "COPY": Plain, "SUM": Sum, "COUNT": Count, "MAX": MaxMin, "MIN": MaxMin,
    "AVERAGE": Average, "TRUE": Plain, "FALSE": Plain, "INT": Plain, "FRAC": Plain, "SQRT": Plain,
    "DIV": Plain, "TYPEOF": Plain,
}


# ---- compilation ------------------------------------------------------------

def strip(t):
    s = t.strip(" ")
    if not s and t:
        return " "
    return s


class Compiler:
    def __init__(self, datasets, env, global_env):
        self.datasets, self.env, self.global_env = datasets, env, global_env

    def guard(self, text, level):
        if level > MAX_LEVEL:
            return Const(err("Error in expression : %s" % strip(text)))
        return None

    @staticmethod
    def scan(text, test):
        """Leftmost top-level position (0-based) where test(text, i) gives a length."""
        quote = bracket = False
        depth = 0
        for i in range(len(text) - 1):
            c = text[i]
            if c == "'" and not bracket:
                quote = not quote
            elif c == "[" and not quote and not bracket:
                bracket = True
            elif c == "]" and not quote:
                bracket = False
            elif c == "(" and not quote and not bracket:
                depth += 1
            elif c == ")" and not quote and not bracket:
                depth -= 1
            if i >= 1 and not quote and not bracket and depth == 0:
                r = test(text, i)
                if r:
                    return i, r
        return None

    @staticmethod
    def exchange(text, a, b):
        quote = bracket = False
        depth = 0
        out = []
        for c in text:
            if c == "'" and not bracket:
                quote = not quote
            elif c == "[" and not quote and not bracket:
                bracket = True
            elif c == "]" and not quote:
                bracket = False
            elif c == "(" and not quote and not bracket:
                depth += 1
            elif c == ")" and not quote and not bracket:
                depth -= 1
            if not quote and not bracket and depth == 0 and c in (a, b):
                c = b if c == a else a
            out.append(c)
        return "".join(out)

    def comparison(self, text, level):
        g = self.guard(text, level)
        if g:
            return g

        def test(t, i):
            c = t[i]
            if c == "<":
                n = t[i + 1]
                return ("<>", 5) if n == ">" else ("<=", 1) if n == "=" else ("<", 0)
            if c == "=":
                return ("=", 4)
            if c == ">":
                return (">=", 3) if t[i + 1] == "=" else (">", 2)
            return None
        m = self.scan(text, test)
        if not m:
            return self.additive(text, level)
        i, (op, code) = m
        left = self.additive(text[:i], level)
        right = self.additive(text[i + len(op):], level + 1)
        return Op(code, left, right)

    def additive(self, text, level):
        return self.binary_level(text, level, "+", "-", "or", (6, 7, 8), self.multiplicative, self.additive)

    def multiplicative(self, text, level):
        return self.binary_level(text, level, "*", "/", "and", (9, 10, 11), self.factor, self.multiplicative)

    def binary_level(self, text, level, plus, minus, word, codes, operand, same):
        """One level of left-to-right operators: plus, minus (whose right side
        has plus and minus exchanged) and a word operator between spaces."""
        g = self.guard(text, level)
        if g:
            return g
        plus_code, minus_code, word_code = codes
        n = len(word)

        def test(t, i):
            c = t[i]
            if c == plus:
                return plus_code
            if c == minus:
                return minus_code
            if c == " " and i + n + 1 < len(t) and t[i + 1:i + n + 2].lower() == word + " ":
                return word_code
            return None
        m = self.scan(text, test)
        if not m:
            return operand(text, level)
        i, code = m
        if code == word_code:
            left = operand(text[:i + 1], level)
            rtext = text[i + n + 1:]
        else:
            left = operand(text[:i], level)
            rtext = text[i + 1:]
            if code == minus_code:
                rtext = self.exchange(rtext, plus, minus)
        return Op(code, left, same(rtext, level + 1))

    def factor(self, text, level):
        g = self.guard(text, level)
        if g:
            return g
        t = strip(text)
        if not t:
            return Const(err("Error in expression : "))
        c = t[0]
        if t[:3].lower() == "not":
            return Not(self.additive(t[3:], level + 1))
        if c == "'":
            if t[-1] == "'":
                return Const((STRING, t[1:-1]))
            return Const(err("Missing '"))
        if c == "(":
            if t[-1] == ")":
                return self.comparison(t[1:-1], level + 1)
            return Const(err("Missing )"))
        if c == "+":
            return self.factor(t[1:], level + 1)
        if c == "-":
            return self.additive("0-" + t[1:], level + 1)
        if "0" <= c <= "9":
            return self.number(t)
        if ("A" <= c <= "Z") or ("a" <= c <= "z"):
            return self.name(t, level)
        if c == "[":
            if t[-1] == "]":
                return self.compile_name(t[1:-1])
            return Const(err("Missing ]"))
        return Const(err("Error in expression : %s" % t))

    def number(self, t):
        bad = Const(err('Illegal character in numeric contant "%s"' % t))
        i = 0
        while i < len(t) and "0" <= t[i] <= "9":
            i += 1
        if i == len(t):
            v = int(t)
            if v < 2**31:
                return Const((INT, v))
            f = float(t)
            return Const((FLOAT, f)) if math.isfinite(f) else bad
        while i < len(t) and t[i] in "+-.0123456789Ee":
            i += 1
        if i < len(t):
            return bad
        try:
            f = float(t)
        except ValueError:
            return bad
        if not math.isfinite(f):
            return bad
        return Const((FLOAT, f))

    def name(self, t, level):
        p = t.find("(")
        if p >= 0:
            if t[-1] == ")":
                name, args = t[:p], t[p + 1:-1]
            else:
                name, args = "", ""
        else:
            name, args = t, None
        name = upper(name)
        cls = FUNCTIONS.get(name)
        if cls:
            pieces = self.split_args(args) if args else []
            return cls(name, [self.comparison(a, level + 1) for a in pieces])
        if args:
            return Const(err("Unknown function : %s" % name))
        return self.compile_name(name)

    @staticmethod
    def split_args(text):
        pieces = []
        quote = False
        depth = 0
        start = 0
        for i in range(len(text) - 1):
            c = text[i]
            if c == "'":
                quote = not quote
            elif c == "(" and not quote:
                depth += 1
            elif c == ")" and not quote:
                depth -= 1
            elif c == "," and not quote and depth == 0:
                pieces.append(text[start:i])
                start = i + 1
        if text[start:]:
            pieces.append(text[start:])
        return pieces

    def compile_name(self, name):
        if self.datasets is not None:
            p = name.find(".")
            dpart, fpart = (upper(name[:p]), upper(name[p + 1:])) if p >= 0 else ("", upper(name))
            if not dpart:
                for ds in self.datasets:
                    f = ds.find(fpart)
                    if f:
                        return FieldNode(ds, f)
            else:
                for ds in self.datasets:
                    if upper(ds.name) == dpart:
                        f = ds.find(fpart)
                        if f:
                            return FieldNode(ds, f)
                        break
        for env in (self.env, self.global_env):
            if env is not None:
                v = env.find(name)
                if v:
                    return Wrapper(v)
        return Const(err("Unknown function : %s" % name))


def compile_text(text, datasets, env, global_env):
    if text == "":
        text = "' '"
    return Compiler(datasets, env, global_env).comparison(text, 0)


def format_value(v):
    k, p = v
    if k == INT:
        t = str(p)
    elif k == FLOAT:
        t = float_to_str(p)
    elif k == BOOL:
        t = "True" if p else "False"
    else:
        t = p
    return k, t


def escape(t):
    return t.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def line_for(v):
    k, t = format_value(v)
    return "%s\t%s" % (k, escape(t))
