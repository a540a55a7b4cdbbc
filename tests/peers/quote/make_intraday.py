#!/usr/bin/env python3
"""Writes the intraday charts' day: the market of scenarios/areas.json with
2330 on a reference of 500 (limits 550 and 450) and its stored trades.

  2330  a trade every 1 to 3 seconds from 09:00:00 to 13:25:00, a random
        walk from 500 (seeded) with one touch of the limit-up price at 10:40;
        no trades from 10:10 to 10:25; zero-price closing-call ticks from
        13:25 to 13:30, then the 13:30 close; a delayed close at 13:33.
  2317  basic data only (no trade).

Live groups added:
  tick     two more trades of 2330 at 13:29 (before the newest minute, the
           delayed close: they only advance the sequence);
  gap      a trade 25 serials ahead;
  earlier  a trade stamped one minute back;
  special  the fixed-price (99999) and odd-lot (99998) records of 2330;
  storm    30 trades 30 serials apart each (for a lagging storage).
The serial of the last stored trade and of each group's trades go to
OUT.json.serials ("name serial" lines) for the tests.

    python3 make_intraday.py OUT.json
"""

import json
import os
import random
import sys

REF, UP, DN = 500.0, 550.0, 450.0


def hms(seconds):
    return "%02d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)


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


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1]
    with open(os.path.join(here, "scenarios", "areas.json"), encoding="utf-8") as f:
        scenario = json.load(f)
    for frame in scenario["on_login"]:
        for pair in frame:
            if isinstance(pair[1], str) and "2330,台積電,100.00,110.00,90.00" in pair[1]:
                pair[1] = pair[1].replace("2330,台積電,100.00,110.00,90.00", "2330,台積電,500.00,550.00,450.00")
    lines, last, total, price, high, low = day()
    scenario["history"]["TSE:2330"] = {
        "ticks": "\n".join(lines) + "\n",
        "bestfive": "%.1f,10,%.1f,20,%.1f,30,%.1f,40,%.1f,50,%.1f,15,%.1f,25,%.1f,35,%.1f,45,%.1f,55" % tuple(
            [price - 0.5 * n for n in range(1, 6)] + [price + 0.5 * n for n in range(5)]),
    }
    live = scenario["live"]
    live["tick"] = [live_trade(last + 1, "13:29:50", price, 2, total + 2, high, low),
                    live_trade(last + 2, "13:29:55", price - 0.5, 3, total + 5, high, low)]
    live["gap"] = [live_trade(last + 27, "13:29:58", price, 1, total + 6, high, low)]
    live["earlier"] = [live_trade(last + 28, "13:28:40", price - 1, 1, total + 7, high, low)]
    live["special"] = [live_trade(99999, "14:30:00", price + 2, 50, total + 57, high, low),
                       live_trade(99998, "13:40:00", price - 3, 40, total + 97, high, low)]
    live["storm"] = [live_trade(last + 100 + 30 * k, "13:29:%02d" % (k + 20), price, 1, total + 100 + k, high, low)
                     for k in range(30)]
    with open(out, "w", encoding="utf-8") as f:
        json.dump(scenario, f, ensure_ascii=False)
    with open(out + ".serials", "w", encoding="utf-8") as f:
        f.write("stored %d\ntick %d\ngap %d\nearlier %d\n" % (last, last + 2, last + 27, last + 28))


if __name__ == "__main__":
    main()
