#!/usr/bin/env python3
"""Writes scenarios/overview.json: a trading day of the two main indexes for
the market overviews.

The history of 999999 and 999998 (their FORMER "main" sections, sent at
login): an index record every 5 seconds from 08:59:55 to 13:35:00, 30 sector
values waving around their references, totals, order and trade counts that
rise all day, one record sent out of time order and one whose time is
"9:00:5". Two listed stocks for the basic data (2330, 2317). Live groups:
- `close`: one more index record of each market at 13:30:00;
- `next`: the listed market's record of 13:30:05.
The tests write the file at test time into their own folder (it is 4 MB):
    python3 make_overview.py [OUT.json]
"""

import json
import math
import os
import sys


START = 8 * 3600 + 59 * 60 + 55
END = 13 * 3600 + 35 * 60
TSE_SUBS, OTC_SUBS = 43, 26


def hms(second):
    return "%02d:%02d:%02d" % (second // 3600, second // 60 % 60, second % 60)


def wave(k, n):
    return math.sin(k / 150.0 + n) * (40.0 if n == 0 else 2.0 + n % 5)


def figures(market, k):
    tse = market == "999999"
    subs = TSE_SUBS if tse else OTC_SUBS
    refs = [(17000.0 if tse else 200.0) if n == 0 else 100.0 + 10 * n for n in range(subs)]
    values = [refs[n] + wave(k, n) for n in range(subs)]
    total = 1.0e9 + k * 3.0e8 + (k % 7) * 1.0e7
    qty, cnt = 1000 + 40 * k, 300 + 11 * k
    stats = []
    for g in range(6 if tse else 1):
        # BUY_CNT, SELL_CNT, BUY_QTY, SELL_QTY, each rising.
        stats += [200 + 9 * k + g, 190 + 8 * k + g, 900 + 45 * k + g, 850 + 41 * k + g]
    counts = [12 + k % 3, 150, 3 + k % 2, 400 + k % 50, 350 - k % 40, 0, 0, 0, 0, 0, 0]
    return values, refs, total, qty, cnt, stats, counts


def feed_line(market, serial, time, k):
    """The live form of an index record (the feed's field places)."""
    values, refs, total, qty, cnt, stats, counts = figures(market, k)
    tse = market == "999999"
    f = ["0"] * (133 if tse else 93)
    f[0], f[1], f[2], f[3] = str(serial), market, "", time
    f[4], f[5], f[6] = "%.1f" % total, str(qty), str(cnt)
    subs = TSE_SUBS if tse else OTC_SUBS
    for i in range(subs):
        f[7 + i] = "%.2f" % values[i]
        f[(50 if tse else 40) + i] = "%.2f" % refs[i]
    if tse:
        f[93:117] = [str(v) for v in stats]
        f[117:128] = [str(v) for v in counts]
    else:
        f[73:77] = [str(v) for v in stats]
        f[77:88] = [str(v) for v in counts]
    return ",".join(f)


def day(market):
    """The day's records as (time, line) in the order they are sent."""
    tse = market == "999999"
    lines = []
    k = 0
    second = START
    while second <= END:
        values, refs, total, qty, cnt, stats, counts = figures(market, k)
        time = hms(second)
        f = [str(k + 1), market, time, "%.1f" % total, str(qty), str(cnt)]
        if tse:
            f += ["%.2f" % v for v in values] + ["%.2f" % r for r in refs]
            f += [str(v) for v in stats] + [str(v) for v in counts]
        else:
            f += ["%.2f" % v for v in values[:25]] + ["%.2f" % r for r in refs[:25]]
            f += [str(v) for v in stats] + [str(v) for v in counts] + ["0"] * 5
            f += ["%.2f" % values[25], "%.2f" % refs[25]]
        lines.append([time, f])
        k += 1
        second += 5
    # One record sent out of time order, one with a malformed time.
    lines[120], lines[121] = lines[121], lines[120]
    lines[2][1][2] = "9:00:5"
    return [",".join(f) for _, f in lines]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    section = "<ID>%s</ID><TICKS>%s</TICKS><BESTFIVE></BESTFIVE>"
    on_login = [
        [["TSE_FORMER", section % ("basic", "2330,台積電,500.00,550.00,450.00,0\n2317,鴻海,100.00,110.00,90.00,0\n")],
         ["OTC_FORMER", section % ("basic", "6488,環球晶,600.00,660.00,540.00,OTC,24,0\n")],
         ["TFE_FORMER", section % ("basic", "TXFA7,17000,18700,15300,F,0,0,N,\n")]],
        [["TSE_FORMER", section % ("main", "\n".join(day("999999")) + "\n")],
         ["OTC_FORMER", section % ("main", "\n".join(day("999998")) + "\n")]],
    ]
    live = {
        "close": [["TSE", feed_line("999999", 3302, "13:30:00", 3241)],
                  ["OTC", feed_line("999998", 3302, "13:30:00", 3241)]],
        "next": [["TSE", feed_line("999999", 3303, "13:30:05", 3242)]],
    }
    scenario = {"on_login": on_login, "history": {}, "live": live}
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "scenarios", "overview.json")
    with open(out, "w", encoding="utf-8") as f:
        json.dump(scenario, f, ensure_ascii=False, indent=0)
        f.write("\n")


if __name__ == "__main__":
    main()
