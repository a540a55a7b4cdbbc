#!/usr/bin/env python3
"""Writes scenarios/session.json: the market of a whole trading session.

The stocks, indexes, futures, history and live groups of day.json, widened
to a full market's basic data, as a terminal needs it to log in and to run
the daily switch (which wants more than 50 listed stocks and 30 of each other kind): 2330, 2317
and 60 more listed stocks (1101-1160), the odd-lot series of all of them,
6488 and 40 more over-the-counter stocks (3101-3140), the odd-lot series of
the 40, and 8069 with 40 more emerging stocks (7301-7340). One more live group:
- `session`: 2330 trading on, serials 6 to 65 (on from the day group's 4 and 5), one a second from
  09:30:00,
  prices walking around 506 on the market's 0.50 tick.
Run it again after changing the market; the JSON is what the tests read.
"""

import json
import os

from make_day import stock

LISTED = ["%d" % i for i in range(1101, 1161)]
OTC = ["%d" % i for i in range(3101, 3141)]
EMERGING = ["%d" % i for i in range(7301, 7341)]


def yclose(sid):
    return 20.0 + int(sid) % 50


def basic_line(sid, tail):
    y = yclose(sid)
    return "%s,股%s,%.2f,%.2f,%.2f,%s\n" % (sid, sid, y, y * 1.1, y * 0.9, tail)


def session_trades():
    trades = []
    total = 78
    for n in range(60):
        serial = 6 + n
        price = 506.0 + 0.5 * ((n % 7) - 3)
        total += 1 + n % 3
        trades.append(["TSE", stock(serial, "2330", "09:%02d:%02d" % (30 + n // 60, n % 60), "%.2f" % price,
                                    1 + n % 3, total, "%.2f" % (price - 500), "508.00", "499.00", "500.00",
                                    "%.2f" % (price - 0.5), "%.2f" % price)])
    return trades


def widen(frame, extra):
    # Adds basic lines just before the closing TICKS tag of a basic frame.
    name, text = frame
    head, tail = text.split("</TICKS>", 1)
    return [name, head + extra + "</TICKS>" + tail]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "scenarios", "day.json"), encoding="utf-8") as f:
        scenario = json.load(f)
    basic = scenario["on_login"][0]
    tse = "".join(basic_line(s, "0") for s in LISTED)
    tse += "".join(basic_line(s, "1000").replace(s + ",", s + ".BT,", 1) for s in LISTED)
    tse += "2317.BT,鴻海,100.00,110.00,90.00,1000\n"
    # No market class: ordinary over-the-counter stocks, as the daily switch counts them.
    otc = "".join(basic_line(s, ",24,0") for s in OTC)
    otc += "".join(basic_line(s, ",24,0").replace(s + ",", s + ".BT,", 1) for s in OTC)
    otc += "".join(basic_line(s, "EMG,31,%.2f" % yclose(s)) for s in EMERGING)
    for i, frame in enumerate(basic):
        if frame[0] == "TSE_FORMER":
            basic[i] = widen(frame, tse)
        elif frame[0] == "OTC_FORMER":
            basic[i] = widen(frame, otc)
    scenario["live"]["session"] = session_trades()
    with open(os.path.join(here, "scenarios", "session.json"), "w", encoding="utf-8") as f:
        json.dump(scenario, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
