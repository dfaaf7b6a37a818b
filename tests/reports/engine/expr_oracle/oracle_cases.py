#!/usr/bin/python3
"""The independent evaluator itself against the worked cases of the
expression language's description, so that the differential run compares
the engine with something known to be right on them.

Usage: oracle_cases.py   (exit 0 when every case holds)
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.setrecursionlimit(20000)
import oracle  # noqa: E402

DEEP = "(" * 300 + "1" + ")" * 300

# (expression, expected driver line); the world is DRIVER.md's: three
# accumulate passes over MAIN, evaluation on record 3.
CASES = [
    # evaluator
    ("3 - 2 + 1", "integer\t2"),
    ("12 / 3 * 2", "float\t8"),
    ("2 + 3 * 4", "integer\t14"),
    ("7 / 2", "float\t3.5"),
    ("7 / 0", "error\tCannot divide by 0"),
    ("'Page ' + 5", "string\tPage 5"),
    ("1 = '1'", "boolean\tTrue"),
    ("TRUE + 1", "string\tTrue1"),
    ("(1", "error\tMissing )"),
    ("'abc", "error\tMissing '"),
    ("[Name", "error\tMissing ]"),
    ("#", "error\tError in expression : #"),
    ("1e5", "float\t100000"),
    ("1.5", "float\t1.5"),
    ("1e-5", 'error\tIllegal character in numeric contant "1e"'),
    ("2147483648", "float\t2147483648"),
    ("2147483647", "integer\t2147483647"),
    # 15 significant digits from the double's 18, a tie away from zero
    ("999999999999996.5", "float\t999999999999997"),
    ("1e15 + 5", "float\t1.00000000000001E15"),
    ("19671.31584251325", "float\t19671.3158425132"),
    ("0-99999999998289149952", "float\t-9.99999999982892E19"),
    ("0.000015", "float\t1.5E-5"),
    ("TRUE or FALSE", "boolean\tTrue"),
    ("1 or(2)", 'error\tIllegal character in numeric contant "1 or(2)"'),
    ("a or(b)", "error\tUnknown function : A OR"),
    ("1 < 2 = TRUE", 'error\tIllegal character in numeric contant "2 = TRUE"'),
    ("'a' < 'B'", "boolean\tFalse"),
    ("not TRUE", "boolean\tFalse"),
    ("not 5", "error\tInvalid use of NOT"),
    ("", "string\t "),
    # NOT ES: the unknown name's error is not a boolean
    ("NOTES", "error\tInvalid use of NOT"),
    ("[NOTES]", "error\tUnknown function : NOTES"),
    ("COUNT", "integer\t3"),
    ("CNT", "integer\t0"),
    ("SUM(ID)", "integer\t6"),
    ("MAX(ID)", "integer\t3"),
    ("MIN(ID)", "integer\t1"),
    ("MIN(FLAG)", "boolean\tFalse"),
    ("MAX(S)", "string\t\U0001F600x"),
    ("MAX(X)", "float\t1E20"),
    ("AVERAGE(ID)", "float\t2"),
    ("IF(ID > 0, SUM(ID), SUM(ID * 10))", "integer\t6"),
    ("IF(ID > 5, SUM(ID), COUNT)", "integer\t3"),
    ("SELF", "error\tRecursive calls not allowed"),
    ("P", "error\tRecursive calls not allowed"),
    # the 32-bit operators wrap
    ("2147483647 + 1", "integer\t-2147483648"),
    ("-2147483647 - 2", "integer\t2147483647"),
    ("65536 * 65536", "integer\t0"),
    ("46341 * 46341", "integer\t-2147479015"),
    ("SUM(N)", "integer\t-2147483554"),
    # function library
    ("IF(1 > 0, 'yes', 'no')", "string\tyes"),
    ("IF(1, 2, 3)", "error\tWrong arguments for IF"),
    ("TYPEOF(1.5)", "string\tFLOAT"),
    ("TYPEOF(UPPER(1))", "string\tERROR"),
    ("TYPEOF(1, 2)", "error\tWrong arguments for TypeOf"),
    ("INT(-2.7)", "integer\t-2"),
    ("INT(2147483648.5)", "error\tWrong arguments for INT"),
    ("INT(1e300 * 1e300)", "error\tWrong arguments for INT"),
    ("FRAC(-2.75)", "float\t-0.75"),
    ("FRAC(3)", "float\t0"),
    ("DIV(7, 2)", "integer\t3"),
    ("DIV(-7, 2)", "integer\t-3"),
    ("DIV(2.5, 1)", "integer\t2"),
    ("DIV(3.5, 1)", "integer\t4"),
    ("DIV(1, 0)", "error\tDivision by Zero"),
    ("DIV(-2147483648, -1)", "error\tWrong arguments for DIV"),
    ("DIV(2147483647.5, 1)", "error\tWrong arguments for DIV"),
    ("SQRT(-1)", "error\tInvalid argument to SQRT function"),
    ("SQRT(4)", "float\t2"),
    ("STR('a')", "error\tConversion error"),
    ("STR(TRUE)", "string\tTrue"),
    ("STR(1 / 3)", "string\t0.333333333333333"),
    ("UPPER(5)", "error\t"),
    ("UPPER()", "error\tMissing argument for UPPER"),
    ("UPPER(1 / 0)", "error\tCannot divide by 0"),
    ("UPPER('zażółć')", "string\tZAŻÓŁĆ"),
    ("PRETTY('hELLO wORLD')", "string\tHello world"),
    # one character for one: ß and ŉ keep their case, İ lowers to i, Σ to σ
    ("UPPER('µÿǅßŉ')", "string\tΜŸǄßŉ"),
    ("LOWER('ǅİΣ')", "string\tǆiσ"),
    ("COPY('abcdef', 0, 2)", "string\tab"),
    ("COPY('abc', 5, 2)", "string\t"),
    ("COPY('abc', 2, 0-1)", "string\t"),
    # The operator scan tests position 2 of " -1", so the space before the
    # sign is a left operand of its own: an empty operand, not minus one.
    ("COPY('abc', 2, -1)", "error\t"),
    ("1 + -1", "error\tError in expression :  "),
    ("5--3", "integer\t2"),
    ("COPY('abc', '2', 1)", "error\t"),
    ("COPY('a\U0001F600b', 3, 2)", "string\tb"),
    ("COPY('a\U0001F600b', 1, 2)", "string\ta"),
    ("COPY('a\U0001F600b', 2, 2)", "string\t\U0001F600"),
    # a start below 1 counts as 1 only after the pair checks, so the copy may
    # end on half a pair, which a UTF-8 string cannot hold: it is dropped
    ("COPY('a\U0001F600', 0-1, 2)", "string\ta"),
    ("COPY('A\U0001F600b1QMX', 0-1, 4)", "string\tA\U0001F600"),
    ("COPY('\U0001F600', 0-1, 1)", "string\t"),
    ("TRUE(1)", "error\tToo many arguments"),
    ("TIME(1)", "error\t"),
    ("COUNT(1)", "error\tCOUNT - Too many arguments"),
    # environment and fields
    ("APPNAME", "string\tQMX"),
    ("[appstartdate]", "string\t2026-01-01"),
    ("C", "integer\t4"),
    ("ID", "integer\t3"),
    ("[main.s]", "string\t\U0001F600x"),
    ("F", "float\t2E20"),
    ("AV", "integer\t0"),
    # mended faults: brackets left alone by the exchange, empty operands, depth
    ("10 - [A]", "integer\t9"),
    ("()", "error\tError in expression : "),
    ("IF(TRUE,,1)", "error\tError in expression : "),
    ("not", "error\tInvalid use of NOT"),
    (DEEP, "error\tError in expression : " + "(" * 43 + "1" + ")" * 43),
    ("(" * 256 + "1" + ")" * 256, "integer\t1"),
]


def main():
    ctx = oracle.Context()
    bad = 0
    for text, want in CASES:
        got = oracle.line_for(ctx.run(text))
        if got != want:
            bad += 1
            print("%r\n  want %r\n  got  %r" % (text, want, got))
    print("%d cases, %d wrong" % (len(CASES), bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
