#!/usr/bin/env python3
"""Writes the single-stock page's day: the market of scenarios/areas.json with
the stored trades of two stocks.

  2330  about 8,000 trades from 09:00:00 to 13:24:58, two seconds apart
        (reference 100, limits 110 and 90): its first trade at 09:00:00, a
        bid at the limit-up price with no ask, an ask at the limit-down price,
        a market-price bid (99999), and its best five.
  1101  trades from 09:00 to 10:10 whose day volume passes 50,000 lots
        during 10:03.

Live groups added: "tick2330" (the next trade of 2330 at a known price),
"newlevel" (a trade of 2330 at a price it has not traded at), "bt1324" and
"bt1325" (trial-match odd-lot trades of 2330.BT stamped 13:24:59 and
13:25:00), "close2330" (a board-lot trade of 2330 at 13:30:00 and its
odd-lot closing record, serial 99998, at 101.50 for 7 shares), "more2330"
(the two trades after "newlevel").

    python3 make_stock.py OUT.json [TRADES]
"""

import json
import os
import sys

from make_day import stock


def tick(serial, sid, time, price, vol, bid, ask, total, ref, high, low, opened):
    updown = "%.2f" % (float(price) - ref)
    return ",".join([str(serial), sid, time, price, str(vol), bid, ask, str(total), updown, high, low,
                     "1", "2", "3", opened, "", "NNNNNNN"])


def hms(seconds):
    return "%02d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)


def day_2330(count):
    lines, total = [], 0
    for i in range(count):
        serial = i + 1
        t = 9 * 3600 + 2 * i
        price = 100 + ((i * 7) % 21 - 10) * 0.5
        vol = 1 + i % 5
        bid, ask = "%.2f" % (price - 0.5), "%.2f" % (price + 0.5)
        if i == 100:
            price, bid, ask = 110.0, "110.00", "0.00"
        elif i == 200:
            price, bid, ask = 90.0, "89.50", "90.00"
        elif i == 300:
            bid = "99999.00"
        total += vol
        lines.append(tick(serial, "2330", hms(t), "%.2f" % price, vol, bid, ask, total, 100.0,
                          "110.00", "90.00", "100.00"))
    return lines


def day_1101():
    lines, total, serial = [], 0, 0
    for minute in range(9 * 60, 10 * 60 + 10):
        for k in range(4):
            serial += 1
            vol = 175
            if minute == 10 * 60 + 3 and k == 2:
                vol = 6000
            total += vol
            price = "%.2f" % (100 + (serial % 5) * 0.5)
            lines.append(tick(serial, "1101", hms(minute * 60 + k * 15), price, vol,
                              "%.2f" % (float(price) - 0.5), "%.2f" % (float(price) + 0.5), total, 100.0,
                              "102.00", "100.00", "100.50"))
    return lines


def live_trade(serial, sid, time, price, vol, total, bid, ask):
    f = [""] * 47
    f[0], f[1] = str(serial), sid
    f[6], f[7], f[8] = time, price, str(vol)
    f[10], f[13], f[14], f[15], f[16] = str(total), "100.00", "110.00", "90.00", "%.2f" % (float(price) - 100)
    for n in range(1, 6):
        f[15 + 2 * n] = "%.2f" % (float(bid) - (n - 1) * 0.5)
        f[16 + 2 * n] = str(10 * n)
        f[25 + 2 * n] = "%.2f" % (float(ask) + (n - 1) * 0.5)
        f[26 + 2 * n] = str(20 * n)
    f[37], f[38] = bid, ask
    f[40], f[41], f[42] = "12.7", "8", "3"
    f[43] = "NNNNNNN"
    return ",".join(f)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 8000
    with open(os.path.join(here, "scenarios", "areas.json"), encoding="utf-8") as f:
        scenario = json.load(f)
    t2330 = day_2330(count)
    total = sum(int(line.split(",")[4]) for line in t2330)
    scenario["history"]["TSE:2330"] = {
        "ticks": "\n".join(t2330) + "\n",
        "bestfive": "99.5,10,99,20,98.5,30,98,40,97.5,50,100,15,100.5,25,101,35,101.5,45,102,55",
    }
    scenario["history"]["TSE:1101"] = {"ticks": "\n".join(day_1101()) + "\n", "bestfive": ""}
    last = 9 * 3600 + 2 * (count - 1)
    scenario["live"]["tick2330"] = [["TSE", live_trade(count + 1, "2330", hms(last + 1), "101.00", 7, total + 7,
                                                       "100.50", "101.00")]]
    scenario["live"]["newlevel"] = [["TSE", live_trade(count + 2, "2330", hms(last + 2), "107.50", 3,
                                                       total + 10, "107.00", "107.50")]]
    # Two more trades after those, for a page that comes back after missing some.
    scenario["live"]["more2330"] = [
        ["TSE", live_trade(count + 3, "2330", hms(last + 3), "101.50", 4, total + 14, "101.00", "101.50")],
        ["TSE", live_trade(count + 4, "2330", hms(last + 4), "102.00", 6, total + 20, "101.50", "102.00")],
    ]
    for name, serial, time in (("bt1324", 1, "13:24:59"), ("bt1325", 2, "13:25:00")):
        scenario["live"][name] = [["TSE_BITTY", stock(serial, "2330.BT", time, "0.00", 0, 500, "0.00", "101.50",
                                                      "100.00", "100.50", "101.00", "101.50", "YNNNNNN",
                                                      "101.50", "12")]]
    scenario["live"]["close2330"] = [
        ["TSE", live_trade(count + 3, "2330", "13:30:00", "102.00", 9, total + 19, "101.50", "102.00")],
        ["TSE", "99998,2330,台積電,14:30:00,101.50,7,101.00,101.50"],
    ]
    with open(out, "w", encoding="utf-8") as f:
        json.dump(scenario, f, ensure_ascii=False)
    # The trades as sent, for the tests to compare the page's rows with.
    with open(out + ".2330.tsv", "w", encoding="utf-8") as f:
        for line in t2330:
            p = line.split(",")
            f.write("\t".join([p[0], p[2], p[3], p[4], p[5], p[6]]) + "\n")


if __name__ == "__main__":
    main()
