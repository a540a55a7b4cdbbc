#!/usr/bin/env python3
"""Writes scenarios/boards.json: a market for the quote boards.

1,000 listed stocks (1000-1999),
300 over-the-counter stocks (5000-5299), 20 emerging stocks (7000-7019,
OTC market "EMG"; 7007 is named "A&B<公司>") and the odd-lot series of the
first 20 listed stocks (".BT"). Live groups:
- `open`: a snapshot trade of every listed, over-the-counter and emerging
  stock, an odd-lot trade of every ".BT" series, the two main indexes, and
  the fixed-price (99999) and after-hours (99998) records of 1000 and 5000;
- `second`: a second trade of 1000-1009 (serial 2).
Run it again after changing the market; the JSON is what the tests read.
"""

import json
import os

from make_day import otc_main, stock, tse_main, kind

LISTED = ["%d" % i for i in range(1000, 2000)]
OTC = ["%d" % i for i in range(5000, 5300)]
EMERGING = ["%d" % i for i in range(7000, 7020)]
ODD = LISTED[:20]


def yclose(sid):
    return 10.0 + (int(sid.split(".")[0]) % 90)


def name(sid):
    return "A&B<公司>" if sid == "7007" else "股%s" % sid


def basic_line(sid, tail):
    y = yclose(sid)
    return "%s,%s,%.2f,%.2f,%.2f,%s" % (sid, name(sid), y, y * 1.1, y * 0.9, tail)


def trade(serial, sid, up):
    y = yclose(sid)
    p = y + up
    return stock(serial, sid, "09:00:%02d" % (serial % 60), "%.2f" % p, 5, 5 * serial, "%.2f" % up,
                 "%.2f" % max(p, y), "%.2f" % min(p, y), "%.2f" % y, "%.2f" % (p - 0.05), "%.2f" % p)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    tse = "".join(basic_line(s, "0") + "\n" for s in LISTED)
    tse += "".join(basic_line(s, "1000").replace(s + ",", s + ".BT,", 1) + "\n" for s in ODD)
    otc = "".join(basic_line(s, "OTC,24,0") + "\n" for s in OTC)
    otc += "".join(basic_line(s, "EMG,31,%.2f" % yclose(s)) + "\n" for s in EMERGING)
    on_login = [[
        ["TSE_FORMER", "<ID>basic</ID><TICKS>" + tse + "</TICKS><BESTFIVE></BESTFIVE>"],
        ["OTC_FORMER", "<ID>basic</ID><TICKS>" + otc + "</TICKS><BESTFIVE></BESTFIVE>"],
        ["TFE_FORMER", "<ID>basic</ID><TICKS>TXFA7,17000,18700,15300,F,0,0,N,\n</TICKS><BESTFIVE></BESTFIVE>"],
    ]]
    # The main-index, sector and new-index sections of the small day.
    with open(os.path.join(here, "scenarios", "day.json"), encoding="utf-8") as f:
        on_login.append(json.load(f)["on_login"][1])
    opened = []
    for i, s in enumerate(LISTED):
        opened.append(["TSE", trade(1, s, 0.5 if i % 3 else -0.5)])
    for s in OTC:
        opened.append(["OTC", trade(1, s, 1.0)])
    for s in EMERGING:
        opened.append(["OTC", trade(1, s, 0.25)])
    for s in ODD:
        opened.append(["TSE_BITTY", trade(1, s + ".BT", 0.1)])
    opened += [
        ["TSE", tse_main(2, "09:10:05")],
        ["OTC", otc_main(2, "09:10:05")],
        ["TSE", kind(2, "999900", "09:10:05", 45, 499)],
        ["TSE", "99999,1000,%s,14:30:00,99.00,120" % name("1000")],
        ["OTC", "99998,5000,%s,14:30:00,99.00,2,98.00,99.00" % name("5000")],
    ]
    second = [["TSE", trade(2, s, 1.5)] for s in LISTED[:10]]
    scenario = {"on_login": on_login, "history": {}, "live": {"open": opened, "second": second}}
    with open(os.path.join(here, "scenarios", "boards.json"), "w", encoding="utf-8") as f:
        json.dump(scenario, f, ensure_ascii=False, indent=0)
        f.write("\n")


if __name__ == "__main__":
    main()
