#!/usr/bin/env python3
"""Writes scenarios/day.json: a small market day for the fake quote server.

Two listed stocks (2330, 2317) with an odd-lot series, two over-the-counter
stocks (6488, 8069), the two main indexes (999999, 999998) with their sector
records (999900, 999800), a futures contract (TXFA7) and an option (TXO17000A7).
Run it again after changing the day; the JSON is what the tests read.
"""

import json
import os


def stock(serial, sid, time, price, vol, total, updown, high, low, opened,
          bid, ask, status="NNNNNNN", trial_price="", trial_vol="", name=""):
    f = [""] * 47
    f[0], f[1], f[2] = str(serial), sid, name
    f[6], f[7], f[8] = time, price, str(vol)
    f[10], f[13], f[14], f[15], f[16] = str(total), opened, high, low, updown
    for n in range(1, 6):
        f[15 + 2 * n] = "%.2f" % (float(bid) - (n - 1) * 0.5)
        f[16 + 2 * n] = str(10 * n)
        f[25 + 2 * n] = "%.2f" % (float(ask) + (n - 1) * 0.5)
        f[26 + 2 * n] = str(20 * n)
    f[37], f[38] = bid, ask
    f[40], f[41], f[42] = "12.7", "8", "3"
    f[43], f[45], f[46] = status, trial_price, trial_vol
    return ",".join(f)


def main_line(serial, mid, time, subs, total):
    f = ["0"] * total
    f[0], f[1], f[2], f[3] = str(serial), mid, "", time
    f[4], f[5], f[6] = "123456789012.5", "4567", "890"
    for i in range(subs):
        f[7 + i] = "%.2f" % (17000 + i)
    return f


def tse_main(serial, time):
    f = main_line(serial, "999999", time, 43, 133)
    for i in range(43):
        f[50 + i] = "%.2f" % (16900 + i)
    for g in range(6):
        f[93 + 4 * g: 97 + 4 * g] = [str(100 + g), str(2000 + g), str(300 + g), str(4000 + g)]
    f[117:128] = [str(v) for v in (5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)]
    return ",".join(f)


def otc_main(serial, time):
    f = main_line(serial, "999998", time, 26, 93)
    for i in range(26):
        f[40 + i] = "%.2f" % (190 + i)
    f[73:77] = ["11", "22", "33", "44"]
    f[77:88] = [str(v) for v in (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11)]
    return ",".join(f)


def kind(serial, kid, time, sectors, total):
    f = ["0"] * total
    f[0], f[1], f[3] = str(serial), kid, time
    for c in range(sectors):
        base = 4 + 11 * c
        f[base:base + 11] = [str(v) for v in (c + 1.5, c + 0.5, 1000.25 * (c + 1), c, 1, 2, 3, 4, 5, 0.5, 9.5)]
    return ",".join(f)


def tfe_tick(serial, cid, time, price, vol, total):
    return ",".join([str(serial), cid, time, str(price - 1), str(price + 1), str(price), str(vol),
                     str(total), "50", str(price + 20), str(price - 30), "17000", "", ""])


def tfe_five(cid):
    f = [cid]
    for n in range(1, 6):
        f += [str(17040 - n), str(n)]
    for n in range(1, 6):
        f += [str(17040 + n), str(n + 5)]
    return ",".join(f)


def text_tick(serial, sid, time, price, vol, total, updown, high, low, opened, bid, ask, powers=("1", "2", "3")):
    # The stock form of a tick line in a history answer (17 fields); powers:
    # the day's volumes traded at the ask, at the bid and between them.
    return ",".join([str(serial), sid, time, price, str(vol), bid, ask, str(total), updown, high, low,
                     str(powers[0]), str(powers[1]), str(powers[2]), opened, "", "NNNNNNN"])


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    on_login = [
        [["TSE_FORMER", "<ID>basic</ID><TICKS>2330,台積電,500.00,550.00,450.00,0\n2317,鴻海,100.00,110.00,90.00,0\n"
                        "2330.BT,台積電,500.00,550.00,450.00,1000\n</TICKS><BESTFIVE></BESTFIVE>"],
         ["OTC_FORMER", "<ID>basic</ID><TICKS>6488,環球晶,600.00,660.00,540.00,OTC,24,0\n"
                        "8069,元太,80.00,88.00,72.00,EMG,31,79.5\n</TICKS><BESTFIVE></BESTFIVE>"],
         ["TFE_FORMER", "<ID>basic</ID><TICKS>TXFA7,17000,18700,15300,F,0,0,N,\n"
                        "TXO17000A7,120,1820,0.1,O,1,1,N,\n</TICKS><BESTFIVE></BESTFIVE>"]],
    ]
    # The main and kind history sections (line forms of the store, not the feed).
    tse_main_text = ",".join(["1", "999999", "09:00:05", "123456789012.5", "4567", "890"]
                             + ["%.2f" % (17000 + i) for i in range(43)]
                             + ["%.2f" % (16900 + i) for i in range(43)]
                             + [str(v) for g in range(6) for v in (100 + g, 2000 + g, 300 + g, 4000 + g)]
                             + [str(v) for v in (5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)])
    otc_main_text = ",".join(["1", "999998", "09:00:05", "2345678.5", "345", "67"]
                             + ["%.2f" % (190 + i) for i in range(25)]
                             + ["%.2f" % (180 + i) for i in range(25)]
                             + ["11", "22", "33", "44"]
                             + [str(v) for v in (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11)]
                             + ["0"] * 5 + ["215.00", "205.00"])
    on_login.append([
        ["TSE_FORMER", "<ID>newindex</ID><TICKS>IX0001\n</TICKS><BESTFIVE></BESTFIVE>"],
        ["TSE_FORMER", "<ID>main</ID><TICKS>" + tse_main_text + "\n</TICKS><BESTFIVE></BESTFIVE>"],
        ["OTC_FORMER", "<ID>main</ID><TICKS>" + otc_main_text + "\n</TICKS><BESTFIVE></BESTFIVE>"],
        ["TSE_FORMER", "<ID>kind</ID><TICKS>" + kind(1, "999900", "09:00:05", 45, 499) + "\n</TICKS><BESTFIVE></BESTFIVE>"],
        ["OTC_FORMER", "<ID>kind</ID><TICKS>" + kind(1, "999800", "09:00:05", 25, 279) + "\n</TICKS><BESTFIVE></BESTFIVE>"],
        ["TSE_FORMER", "<ID>suspendinfo</ID><TICKS>2317,10:00:00,10:30:00\n</TICKS><BESTFIVE></BESTFIVE>"],
    ])
    five = ",".join(["499.5", "10", "499", "20", "498.5", "30", "498", "40", "497.5", "50",
                     "500", "15", "500.5", "25", "501", "35", "501.5", "45", "502", "55"])
    history = {
        "TSE:2330": {"ticks": "\n".join(text_tick(s, "2330", "09:0%d:00" % s, "%.2f" % (500 + s), 10 * s, 55 * s,
                                                  "%.2f" % s, "505.00", "499.00", "500.00", "499.50", "500.50")
                                        for s in (1, 2, 3)) + "\n",
                     "bestfive": five},
        "OTC:6488": {"ticks": "\n".join(text_tick(s, "6488", "09:0%d:00" % s, "%.2f" % (600 + s), s, s * 3,
                                                  "%.2f" % s, "605.00", "598.00", "600.00", "600.00", "601.00")
                                        for s in (1, 2)) + "\n",
                     "bestfive": ""},
        "TFE:TXFA7": {"ticks": "\n".join(tfe_tick(s, "TXFA7", "08:45:0%d" % s, 17000 + s, 2, 2 * s) for s in (1, 2, 3)) + "\n",
                      "bestfive": five},
    }
    live = {
        "day": [
            ["TSE", stock(4, "2330", "09:10:00", "505.00", 7, 73, "5.00", "506.00", "499.00", "500.00", "504.50", "505.00")],
            ["TSE", stock(5, "2330", "09:11:00", "506.00", 3, 76, "6.00", "506.00", "499.00", "500.00", "505.50", "506.00")],
            ["TSE", stock(1, "2317", "09:00:10", "101.00", 50, 50, "1.00", "101.00", "101.00", "101.00", "100.50", "101.00")],
            ["OTC", stock(3, "6488", "09:12:00", "603.00", 4, 10, "3.00", "605.00", "598.00", "600.00", "602.00", "603.00")],
            ["TSE", tse_main(2, "09:10:05")],
            ["OTC", otc_main(2, "09:10:05")],
            ["TSE", kind(2, "999900", "09:10:05", 45, 499)],
            ["OTC", kind(2, "999800", "09:10:05", 25, 279)],
            ["TFE", "<TYPE>TICK</TYPE><DATA>" + tfe_tick(4, "TXFA7", "09:00:01", 17010, 3, 9) + "</DATA>"],
            ["TFE", "<TYPE>BESTFIVE</TYPE><DATA>" + tfe_five("TXFA7") + "</DATA>"],
            ["TSE_BITTY", stock(1, "2330.BT", "09:30:00", "505.00", 12, 12, "5.00", "505.00", "505.00", "505.00", "504.00", "505.00")],
            ["TSE", "SuspendInfo,2,2317,11:00:00,11:30:00"],
            ["TSE", "99999,2330,台積電,14:30:00,506.00,120"],
            ["OTC", "99998,6488,環球晶,14:30:00,603.00,2,602.00,603.00"],
            ["TSE", "NewIndex,7,IX0001,09:10:00,1234.5,1200.0,1240.0,1199.0,34.5,1201.0"],
            ["SimpleReply", "NOTICE,2330,盤中公告"],
        ],
        "gap": [
            ["TSE", stock(9, "2330", "09:20:00", "507.00", 1, 77, "7.00", "507.00", "499.00", "500.00", "506.50", "507.00")],
            ["TSE", stock(7, "2330", "09:19:00", "506.50", 1, 78, "6.50", "507.00", "499.00", "500.00", "506.00", "506.50")],
        ],
        "bo": [
            ["TSE_BO", stock(1, "2317", "08:50:00", "0", 0, 0, "0", "0", "0", "0", "100.00", "101.00",
                             status="YNNNNNN", trial_price="100.50", trial_vol="30")],
            ["OTC_BO", stock(1, "8069", "08:50:00", "0", 0, 0, "0", "0", "0", "0", "80.00", "81.00",
                             status="YNNNNNN", trial_price="80.50", trial_vol="5")],
        ],
        "late": [
            ["TSE", stock(6, "2330", "09:12:00", "506.50", 2, 78, "6.50", "506.50", "499.00", "500.00", "506.00", "506.50")],
        ],
    }
    scenario = {"on_login": on_login, "history": history, "live": live}
    os.makedirs(os.path.join(here, "scenarios"), exist_ok=True)
    with open(os.path.join(here, "scenarios", "day.json"), "w", encoding="utf-8") as f:
        json.dump(scenario, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
