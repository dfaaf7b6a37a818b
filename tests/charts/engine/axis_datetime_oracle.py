"""Labels of a date-time axis, computed with Python's datetime.

Reads lines "minimum maximum increment step" (day counts from 30 December
1899, the increment and the step in days) and prints, for each, the labels
the axis prints from the top down, tab-separated as "value|text" with the
text in the form yyyy-mm-dd hh:nn:ss.zzz. The first label is the maximum
rounded down to the step (calendar steps of a day and more round the date:
days, two and three days, Monday weeks, half months, months, years); the
labels step down by the step, by calendar months for half months and
longer; they stop below the minimum.
"""
import datetime
import math
import sys

from axis_calendar_steps import CALENDAR_DAYS

EPOCH = datetime.datetime(1899, 12, 30)
TABLE = CALENDAR_DAYS
MONTHS = {21: 1, 22: 2, 23: 3, 24: 4, 25: 6}


def to_date(x):
    return (EPOCH + datetime.timedelta(days=math.floor(x))).date()


def from_date(d):
    return float((d - EPOCH.date()).days)


def step_index(increment, step):
    k = next((i for i in range(26, -1, -1) if abs(TABLE[i] - increment) < TABLE[0]), 27)
    if increment == 0 or k == 27:
        return 27
    while k < 26 and step > TABLE[k]:
        k += 1
    return k


def round_date(k, x):
    if x == 0:
        return x
    if k == 16:
        return float(round(x))
    if k in (17, 18):
        return float(round(x / (k - 15)) * (k - 15))
    if k == 19:
        return float(round((x - 2) / 7) * 7 + 2)
    d = to_date(x)
    if k == 20:
        d = d.replace(day=1 if d.day < 15 else 15)
    elif k <= 25:
        d = d.replace(day=1)
    else:
        d = d.replace(day=1, month=1)
    return from_date(d)


def months_back(d, n):
    m = d.month - n
    y = d.year
    if m < 1:
        m += 12
        y -= 1
    return datetime.date(y, m, 1)


def step_down(x, k, s):
    if not 20 <= k <= 26:
        return x - s
    d = to_date(x)
    if k in MONTHS:
        return from_date(months_back(d, MONTHS[k]))
    if k == 20:
        if d.day > 15:
            return from_date(d.replace(day=15))
        if d.day >= 2:
            return from_date(d.replace(day=1))
        return from_date(months_back(d, 1).replace(day=15))
    target = x - s
    while True:
        d = d.replace(year=d.year - 1)
        v = from_date(d)
        if v <= target:
            return v


def text(x):
    ms = round(x * 86400000)
    t = EPOCH + datetime.timedelta(milliseconds=ms)
    return f"{t:%Y-%m-%d %H:%M:%S}.{t.microsecond // 1000:03d}"


def labels(lo, hi, inc, s):
    k = step_index(inc, s)
    if not ((s > 0 or 20 <= k <= 26) and hi >= lo) or abs((hi - lo) / s) >= 10000:
        return []
    if 16 <= k <= 26:
        f = round_date(k, hi)
    elif '%.15g' % lo == '%.15g' % hi:
        f = hi
    else:
        f = math.trunc(hi / s) * s
    while f > hi:
        f = step_down(f, k, s)
    if hi == lo or abs(hi - lo) < 1e-10 or '%.15g' % f == '%.15g' % (f - s):
        return [f]
    low = (lo - 1e-12) / (1 + 1e-12) if lo >= 0 else lo
    out = []
    while f >= low and len(out) < 10000:
        out.append(f)
        f = step_down(f, k, s)
    return out


for line in sys.stdin:
    lo, hi, inc, s = (float(v) for v in line.split())
    print('\t'.join(f"{v!r}|{text(v)}" for v in labels(lo, hi, inc, s)))
