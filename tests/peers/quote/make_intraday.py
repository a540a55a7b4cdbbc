#!/usr/bin/env python3
"""Writes the intraday charts' day: the market of scenarios/areas.json with
2330 on a reference of 500 (limits 550 and 450) and its stored trades.

  2330  a trade every 1 to 3 seconds from 09:00:00 to 13:25:00, a random
        walk from 500 (seeded) with one touch of the limit-up price at 10:40;
        no trades from 10:10 to 10:25; zero-price closing-call ticks from
        13:25 to 13:30, then the 13:30 close; a delayed close at 13:33.
  2317  basic data and a best five, no trade.
  2330.BT  the odd-lot series of 2330: a trade every 5 minutes from 09:00.
  1000, 4000 and the sector 水泥類 (slot 1 of the listed market): the main
        indexes' records of make_overview.py, one every 5 seconds from
        08:59:55 to 13:35 (the FORMER "main" sections at login).
  TXFFF, EXFFF  a trade every 20 seconds from 08:45:00 to 13:45:00.
  FXFFF  basic data only (no trade).
  DJII  a foreign index (listed in ini/intl_index_conf.dat by the tests,
        22:00 to 05:00): a trade every 30 seconds across midnight.
  7001  an emerging stock (no limit prices): a trade a minute from 09:00
        to 15:00.

Live groups added:
  tick     two more trades of 2330 at 13:29 (before the newest minute, the
           delayed close: they only advance the sequence);
  gap      a trade 25 serials ahead;
  earlier  a trade stamped one minute back;
  special  the fixed-price (99999) and odd-lot (99998) records of 2330;
  storm    30 trades 30 serials apart each (for a lagging storage);
  storm2   30 more, going on from storm.
The serial of the last stored trade and of each group's trades go to
OUT.json.serials ("name serial" lines) for the tests.

    python3 make_intraday.py OUT.json
"""

import json
import math
import os
import random
import sys

import make_overview
from make_day import text_tick

REF, UP, DN = 500.0, 550.0, 450.0


def hms(seconds):
    return "%02d:%02d:%02d" % (seconds // 3600 % 24, seconds // 60 % 60, seconds % 60)


def stored(serial, time, price, vol, total, high, low, opened):
    return ",".join([str(serial), "2330", time, "%.2f" % price, str(vol), "%.2f" % max(price - 0.5, 0),
                     "%.2f" % price, str(total), "%.2f" % (price - REF if price else 0), "%.2f" % high,
                     "%.2f" % low, "1", "2", "3", "%.2f" % opened, "", "NNNNNNN"])


def day():
    rnd = random.Random(2330)
    lines, serial, total = [], 0, 0
    price, high, low, opened = REF, REF, REF, REF
    t = 9 * 3600
    touched = False
    while t < 13 * 3600 + 25 * 60:
        if 10 * 3600 + 10 * 60 <= t < 10 * 3600 + 25 * 60:
            t = 10 * 3600 + 25 * 60
            continue
        price = min(UP, max(DN, round((price + rnd.choice([-0.5, 0, 0.5]) * 2) * 2) / 2))
        if not touched and t >= 10 * 3600 + 40 * 60:
            price, touched = UP, True
        elif touched and price == UP:
            price = UP - 5
        vol = rnd.randint(1, 20)
        serial += 1
        total += vol
        high, low = max(high, price), min(low, price)
        lines.append(stored(serial, hms(t), price, vol, total, high, low, opened))
        t += rnd.randint(1, 3)
    # The closing call: zero prices until the close.
    for t in range(13 * 3600 + 25 * 60, 13 * 3600 + 30 * 60, 30):
        serial += 1
        lines.append(stored(serial, hms(t), 0, 0, total, high, low, opened))
    serial += 1
    total += 500
    lines.append(stored(serial, "13:30:00", price, 500, total, high, low, opened))
    serial += 1
    total += 80
    lines.append(stored(serial, "13:33:00", price + 1, 80, total, max(high, price + 1), low, opened))
    return lines, serial, total, price + 1, max(high, price + 1), low


def live_trade(serial, time, price, vol, total, high, low, opened=REF):
    f = [""] * 47
    f[0], f[1] = str(serial), "2330"
    f[6], f[7], f[8] = time, "%.2f" % price, str(vol)
    f[10], f[13], f[14], f[15], f[16] = str(total), "%.2f" % opened, "%.2f" % high, "%.2f" % low, \
        "%.2f" % (price - REF)
    for n in range(1, 6):
        f[15 + 2 * n] = "%.2f" % (price - 0.5 * n)
        f[16 + 2 * n] = str(10 * n)
        f[25 + 2 * n] = "%.2f" % (price + 0.5 * (n - 1))
        f[26 + 2 * n] = str(20 * n)
    f[37], f[38] = "%.2f" % (price - 0.5), "%.2f" % price
    f[43] = "NNNNNNN"
    return ["TSE", ",".join(f)]


def odd_lot_day():
    lines, total, high, low, first = [], 0, REF, REF, None
    for n, second in enumerate(range(9 * 3600, 13 * 3600 + 30 * 60 + 1, 300)):
        price = REF + 0.5 * ((n % 9) - 3)
        first = price if first is None else first
        high, low = max(high, price), min(low, price)
        vol = 100 + 37 * (n % 5)
        total += vol
        lines.append(text_tick(n + 1, "2330.BT", hms(second), "%.2f" % price, vol, total, "%.2f" % (price - REF),
                               "%.2f" % high, "%.2f" % low, "%.2f" % first, "%.2f" % (price - 0.5),
                               "%.2f" % price))
    return "\n".join(lines) + "\n"


def emerging_day():
    lines, total, high, low, ref = [], 0, 50.0, 50.0, 50.0
    for n, second in enumerate(range(9 * 3600, 15 * 3600 + 1, 60)):
        price = round(ref + 2.0 * math.sin(n / 40.0) + 0.05 * (n % 7), 2)
        high, low = max(high, price), min(low, price)
        total += 1 + n % 6
        lines.append(text_tick(n + 1, "7001", hms(second), "%.2f" % price, 1 + n % 6, total, "%.2f" % (price - ref),
                               "%.2f" % high, "%.2f" % low, "50.00", "%.2f" % (price - 0.05), "%.2f" % price))
    return "\n".join(lines) + "\n"


def futures_day(cid, ref, amplitude, start=8 * 3600 + 45 * 60, end=13 * 3600 + 45 * 60, every=20):
    """A futures day, 08:45:00 to 13:45:00 unless told, a trade every 20
    seconds unless told."""
    lines, total = [], 0
    for n, second in enumerate(range(start, end + 1, every)):
        price = round(ref + amplitude * math.sin(n / 60.0) + amplitude * 0.3 * math.sin(n / 7.0))
        vol = 1 + (n * 7) % 13
        total += vol
        lines.append(",".join([str(n + 1), cid, hms(second), "%.1f" % (price - 1), "%.1f" % (price + 1),
                               "%.1f" % price, str(vol), str(total), "%.1f" % (price - ref), "%.1f" % price,
                               "%.1f" % price, "%.1f" % price, "", ""]))
    return "\n".join(lines) + "\n", len(lines)


def widen(frame, extra):
    name, text = frame
    head, tail = text.split("</TICKS>", 1)
    return [name, head + extra + "</TICKS>" + tail]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1]
    with open(os.path.join(here, "scenarios", "areas.json"), encoding="utf-8") as f:
        scenario = json.load(f)
    for frame in scenario["on_login"]:
        for pair in frame:
            if isinstance(pair[1], str) and "2330,台積電,100.00,110.00,90.00" in pair[1]:
                pair[1] = pair[1].replace("2330,台積電,100.00,110.00,90.00", "2330,台積電,500.00,550.00,450.00")
            # The odd lot trades at the board lot's level.
            if isinstance(pair[1], str) and "2330.BT,台積電,100.00,110.00,90.00" in pair[1]:
                pair[1] = pair[1].replace("2330.BT,台積電,100.00,110.00,90.00", "2330.BT,台積電,500.00,550.00,450.00")
    # The futures of the spread charts' pairs, FXFFF without a trade.
    for frame in scenario["on_login"]:
        for i, pair in enumerate(frame):
            if pair[0] == "TFE_FORMER" and "<ID>basic</ID>" in pair[1]:
                frame[i] = widen(pair, "TXFFF,17000,18700,15300,F,0,0,N,\nEXFFF,130,143,117,F,0,0,N,\n"
                                       "FXFFF,140,154,126,F,0,0,N,\nDJII,35000,38500,31500,F,0,0,N,\n")
            elif pair[0] == "OTC_FORMER" and "<ID>basic</ID>" in pair[1]:
                frame[i] = widen(pair, "7001,興櫃一,50.00,0.00,0.00,EMG,31,49.50\n")
    # The main indexes of the overviews' day: 1000 and 4000, and the sector
    # records the sector indexes of ini/TseOtc.ini take their slots from.
    section = "<ID>main</ID><TICKS>%s</TICKS><BESTFIVE></BESTFIVE>"
    scenario["on_login"].append([
        ["TSE_FORMER", section % ("\n".join(make_overview.day("999999")) + "\n")],
        ["OTC_FORMER", section % ("\n".join(make_overview.day("999998")) + "\n")]])
    lines, last, total, price, high, low = day()
    scenario["history"]["TSE:2330"] = {
        "ticks": "\n".join(lines) + "\n",
        "bestfive": "%.1f,10,%.1f,20,%.1f,30,%.1f,40,%.1f,50,%.1f,15,%.1f,25,%.1f,35,%.1f,45,%.1f,55" % tuple(
            [price - 0.5 * n for n in range(1, 6)] + [price + 0.5 * n for n in range(5)]),
    }
    scenario["history"]["TSE:2330.BT"] = {"ticks": odd_lot_day(), "bestfive": ""}
    scenario["history"]["TSE:2317"] = {
        "ticks": "", "bestfive": "99.5,11,99.0,21,98.5,31,98.0,41,97.5,51,100.0,12,100.5,22,101.0,32,101.5,42,102.0,52"}
    futures = {}
    for cid, ref, amplitude in (("TXFFF", 17000.0, 120.0), ("EXFFF", 130.0, 2.0)):
        ticks, futures[cid] = futures_day(cid, ref, amplitude)
        scenario["history"]["TFE:" + cid] = {"ticks": ticks, "bestfive": ""}
    ticks, futures["DJII"] = futures_day("DJII", 35000.0, 150.0, 22 * 3600, 29 * 3600, 30)
    scenario["history"]["TFE:DJII"] = {"ticks": ticks, "bestfive": ""}
    scenario["history"]["OTC:7001"] = {"ticks": emerging_day(), "bestfive": ""}
    live = scenario["live"]
    live["tick"] = [live_trade(last + 1, "13:29:50", price, 2, total + 2, high, low),
                    live_trade(last + 2, "13:29:55", price - 0.5, 3, total + 5, high, low)]
    live["gap"] = [live_trade(last + 27, "13:29:58", price, 1, total + 6, high, low)]
    live["earlier"] = [live_trade(last + 28, "13:28:40", price - 1, 1, total + 7, high, low)]
    live["special"] = [live_trade(99999, "14:30:00", price + 2, 50, total + 57, high, low),
                       live_trade(99998, "13:40:00", price - 3, 40, total + 97, high, low)]
    live["storm"] = [live_trade(last + 100 + 30 * k, "13:29:%02d" % (k + 20), price, 1, total + 100 + k, high, low)
                     for k in range(30)]
    storm2 = last + 100 + 30 * 30
    live["storm2"] = [live_trade(storm2 + 30 * k, "13:29:%02d" % (k + 20), price, 1, total + 200 + k, high, low)
                      for k in range(30)]
    with open(out, "w", encoding="utf-8") as f:
        json.dump(scenario, f, ensure_ascii=False)
    with open(out + ".serials", "w", encoding="utf-8") as f:
        f.write("stored %d\ntick %d\ngap %d\nearlier %d\n" % (last, last + 2, last + 27, last + 28))
        f.write("storm %d\nstorm2 %d\n" % (last + 100 + 30 * 29, storm2 + 30 * 29))
        for cid, n in sorted(futures.items()):
            f.write("%s %d\n" % (cid, n))


if __name__ == "__main__":
    main()
