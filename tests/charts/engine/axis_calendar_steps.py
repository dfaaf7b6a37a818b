"""The calendar steps a date-time axis chooses from, in days, built with
datetime.timedelta; shared by the axis oracles."""
import datetime

DAY = datetime.timedelta(days=1)
CALENDAR = [
    datetime.timedelta(microseconds=1), datetime.timedelta(milliseconds=1),
    datetime.timedelta(seconds=1), datetime.timedelta(seconds=5), datetime.timedelta(seconds=10),
    datetime.timedelta(seconds=15), datetime.timedelta(seconds=30), datetime.timedelta(minutes=1),
    datetime.timedelta(minutes=5), datetime.timedelta(minutes=10), datetime.timedelta(minutes=15),
    datetime.timedelta(minutes=30), datetime.timedelta(hours=1), datetime.timedelta(hours=2),
    datetime.timedelta(hours=6), datetime.timedelta(hours=12), datetime.timedelta(days=1),
    datetime.timedelta(days=2), datetime.timedelta(days=3), datetime.timedelta(weeks=1),
    datetime.timedelta(days=15), datetime.timedelta(days=30), datetime.timedelta(days=60),
    datetime.timedelta(days=90), datetime.timedelta(days=120), datetime.timedelta(days=182),
    datetime.timedelta(days=365),
]
CALENDAR_DAYS = [td / DAY for td in CALENDAR]
