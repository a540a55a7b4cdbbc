#!/usr/bin/env python3
"""The clock the demo runs on: the zone (a TZ value) that scripts/start_peers.sh
exports for the fake broker and the terminal alike, so that both read the same
time of day whatever zone the machine is set to.

    python3 demo_clock.py [--utc YYYY-MM-DDTHH:MM:SS] [--day-file PATH]

prints the zone for the given instant (the machine's clock when none is
given). With --day-file it keeps one zone for a whole demo day: the file
names the zone and the date of the day the demo runs (written by the
call); while that zone's clock still stands on that date and inside the
demo's session, the zone stays, so that a run started again just after the
hour the zone would change (22:00 and 10:00 in Taipei) goes on with its
day, its day book and its notices in order; a clock past the session (or
on another date) starts a new demo day.

The demo's market is a Taiwan market and runs on Taipei time (Asia/Taipei)
while Taipei's clock stands inside the demo's day, from 10:00 to 22:00: the
quotes run from 09:00 to 23:45, and a run started then finds at least an
hour of the day behind it and well over an hour ahead. In Taipei's night the
demo market trades on a clock twelve hours behind Taipei's (Etc/GMT+4, UTC-4:
the same minutes, the hour twelve less), so that a run at any hour shows a
live session instead of a bare grid before 09:00 or after 23:45; the
terminal's times agree with the peers' since both take the same zone.
"""

import argparse
import datetime

TAIPEI = "Asia/Taipei"
# Twelve hours behind Taipei (UTC+8): POSIX-style names count west as plus.
NIGHT = "Etc/GMT+4"
TAIPEI_OFFSET = datetime.timedelta(hours=8)
NIGHT_OFFSET = datetime.timedelta(hours=-4)
# The part of the day a run starts in: [DAY_FROM, DAY_UNTIL) on the demo's
# clock, in seconds of the day.
DAY_FROM = 10 * 3600
DAY_UNTIL = 22 * 3600


# The demo's quotes run until 23:45 on its clock: a day kept until then.
SESSION_UNTIL = 23 * 3600 + 45 * 60
OFFSETS = {TAIPEI: TAIPEI_OFFSET, NIGHT: NIGHT_OFFSET}


def _seconds(moment):
    return moment.hour * 3600 + moment.minute * 60 + moment.second


def demo_zone(utc):
    """The demo's zone at the UTC instant `utc` (a naive or UTC datetime)."""
    utc = utc.replace(tzinfo=None)
    taipei = utc + TAIPEI_OFFSET
    return TAIPEI if DAY_FROM <= _seconds(taipei) < DAY_UNTIL else NIGHT


def demo_local(utc):
    """The demo's wall clock at the UTC instant `utc`: (zone, local time)."""
    zone = demo_zone(utc)
    utc = utc.replace(tzinfo=None)
    return zone, utc + (TAIPEI_OFFSET if zone == TAIPEI else NIGHT_OFFSET)


def demo_day(utc, kept=None):
    """The demo day at the UTC instant `utc`: (zone, date "YYYYMMDD").
    `kept` is the day the demo ran on so far, (zone, date) or None: it goes
    on while its zone's clock stands on its date before the session's end;
    otherwise the day of the instant's own zone begins."""
    utc = utc.replace(tzinfo=None)
    if kept and kept[0] in OFFSETS:
        local = utc + OFFSETS[kept[0]]
        if local.strftime("%Y%m%d") == kept[1] and _seconds(local) < SESSION_UNTIL:
            return kept[0], kept[1]
    zone, local = demo_local(utc)
    return zone, local.strftime("%Y%m%d")


def read_day_file(path):
    try:
        with open(path, encoding="utf-8") as f:
            words = f.read().split()
    except OSError:
        return None
    return (words[0], words[1]) if len(words) >= 2 else None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--utc", default="")
    ap.add_argument("--day-file", default="")
    args = ap.parse_args()
    if args.utc:
        utc = datetime.datetime.fromisoformat(args.utc)
    else:
        utc = datetime.datetime.now(datetime.timezone.utc)
    if not args.day_file:
        print(demo_zone(utc))
        return
    zone, date = demo_day(utc, read_day_file(args.day_file))
    with open(args.day_file, "w", encoding="utf-8") as f:
        f.write("%s %s\n" % (zone, date))
    print(zone)


if __name__ == "__main__":
    main()
