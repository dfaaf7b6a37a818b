#!/usr/bin/python3
"""Groups the rows of table "sales" (Stamp date-time text, Amount number or
NULL) of an SQLite file by date period and summarises Amount per period,
worked out by SQLite itself (GROUP BY strftime) and, for ISO weeks, by
Python's date.isocalendar(). A NULL amount counts as 0, as the chart reads it.

Labels: HOUR "dd hh:00", DAY "dd/Mon", WEEK "week/year", WEEKDAY "Sun".."Sat",
MONTH "Mon/yy", QUARTER "q/yyyy", YEAR "yyyy" (English names, "/" and ":").
Prints one line per group: GROUP TAB SUMMARY TAB label TAB value."""
import datetime
import sqlite3
import sys

MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec']
DAYS = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat']

# The label as SQL over the Stamp column; month and day names joined in Python.
LABELS = {
    'HOUR': "strftime('%d %H:00', Stamp)",
    'DAY': "strftime('%d', Stamp) || '/' || strftime('%m', Stamp)",
    'WEEKDAY': "strftime('%w', Stamp)",
    'MONTH': "strftime('%m', Stamp) || '/' || substr(strftime('%Y', Stamp), 3, 2)",
    'QUARTER': "((CAST(strftime('%m', Stamp) AS INTEGER) + 2) / 3) || '/' || strftime('%Y', Stamp)",
    'YEAR': "strftime('%Y', Stamp)",
}
SUMMARIES = {
    'SUM': 'SUM(COALESCE(Amount, 0))',
    'COUNT': 'COUNT(*)',
    'HIGH': 'MAX(COALESCE(Amount, 0))',
    'LOW': 'MIN(COALESCE(Amount, 0))',
    'AVG': 'AVG(COALESCE(Amount, 0))',
}


def named(group, key):
    if group == 'DAY':
        d, m = key.split('/')
        return d + '/' + MONTHS[int(m) - 1]
    if group == 'WEEKDAY':
        return DAYS[int(key)]
    if group == 'MONTH':
        m, y = key.split('/')
        return MONTHS[int(m) - 1] + '/' + y
    return key


def main():
    db = sqlite3.connect(sys.argv[1])
    out = []
    for group, expr in LABELS.items():
        for summary, agg in SUMMARIES.items():
            for key, value in db.execute('SELECT %s AS k, %s FROM sales GROUP BY k' % (expr, agg)):
                out.append((group, summary, named(group, key), value))
    weeks = {}
    for stamp, amount in db.execute('SELECT Stamp, Amount FROM sales'):
        year, week, _ = datetime.datetime.fromisoformat(stamp).date().isocalendar()
        weeks.setdefault('%d/%d' % (week, year), []).append(amount or 0.0)
    for label, values in weeks.items():
        for summary, value in (('SUM', sum(values)), ('COUNT', len(values)), ('HIGH', max(values)),
                               ('LOW', min(values)), ('AVG', sum(values) / len(values))):
            out.append(('WEEK', summary, label, value))
    for group, summary, label, value in out:
        print('%s\t%s\t%s\t%r' % (group, summary, label, float(value)))


if __name__ == '__main__':
    main()
