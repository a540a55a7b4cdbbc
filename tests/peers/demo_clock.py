#!/usr/bin/env python3
"""The clock the demo runs on: the zone (a TZ value) that scripts/start_peers.sh
exports for the fake broker and the terminal alike, so that both read the same
time of day whatever zone the machine is set to.

    python3 demo_clock.py [--utc YYYY-MM-DDTHH:MM:SS]

prints the zone for the given instant (the machine's clock when none is
given).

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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--utc", default="")
    args = ap.parse_args()
    if args.utc:
        utc = datetime.datetime.fromisoformat(args.utc)
    else:
        utc = datetime.datetime.now(datetime.timezone.utc)
    print(demo_zone(utc))


if __name__ == "__main__":
    main()
