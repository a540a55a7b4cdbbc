#!/usr/bin/env python3
"""Writes scenarios/chart.json: the technical chart's market day.

The instruments of the web peer's chart series (tests/peers/web/pages/
chart_history.py), priced from their newest completed bar of the series
ending on CHART_END: the listed stocks 9901, 2330 and the warrant 03123P,
the over-the-counter 6488, the futures TXFA7 (no "comn" of its own) and the
foreign index DOWI with its trading date, plus the main indexes 999999 and
999998. Each stock has a day of stored trades (09:00:05 to 10:00:05, one a
minute). Live groups:

  day       the next trades of every stock, rising serials
  status    a trial match before the open and a suspended-matching record
            of 9901 (status records that carry the next serial)
  special   the fixed-price (99999) and odd-lot (99998) records of 9901
  gap       9901's serials out of order (63, 61, 62)
  zero      a trade of 9901 at price 0
  close     9901 at 13:30:00 and at 13:31:05 (after the close)
  badtime   a trade of 9901 whose time is "9:0:5"
  index     main-index updates of both markets
  weekend   9901's trades of a Friday and of the next Monday (mode 1 of the
            chart: after the week's last day, a new week's first)

Run it again after changing the day; the JSON is what the tests read.
"""

import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "web", "pages"))
sys.dont_write_bytecode = True

import chart_history  # noqa: E402
import make_day  # noqa: E402

CHART_END = "2026/06/29"


def ref_of(sid):
    """The reference price and limits of an instrument: its newest close."""
    close = chart_history.series(sid, CHART_END)[0].close
    if chart_history.profile(sid).ticked:
        return close, chart_history.limit_up(close), chart_history.limit_down(close)
    return close, close * 110 // 100, close * 90 // 100


def price(cents):
    return "%.2f" % (cents / 100.0)


def stored_day(sid, ref):
    """Sixty-one stored trades, one a minute from 09:00:05."""
    lines = []
    total = 0
    p = ref
    high = low = ref
    step = chart_history.tick_of(ref)
    for n in range(61):
        p += step if n % 3 == 0 else -step if n % 3 == 1 else 0
        high, low = max(high, p), min(low, p)
        vol = 5 + n % 7
        total += vol
        t = "%02d:%02d:05" % (9 + n // 60, n % 60)
        lines.append(make_day.text_tick(n + 1, sid, t, price(p), vol, total, price(p - ref), price(high),
                                        price(low), price(ref), price(p - step), price(p)))
    return "\n".join(lines) + "\n", p, high, low, total


def live_tick(serial, sid, t, p, vol, total, ref, high, low, status="NNNNNNN"):
    return make_day.stock(serial, sid, t, price(p), vol, total, price(p - ref), price(high), price(low),
                          price(ref), price(p - 5), price(p), status=status)


def main():
    stocks = {"9901": "TSE", "2330": "TSE", "03123P": "TSE", "6488": "OTC"}
    names = {"9901": "測試九九", "2330": "台積電", "03123P": "測試售權", "6488": "環球晶"}
    refs = {sid: ref_of(sid) for sid in list(stocks) + ["TXFA7", "DOWI"]}
    tse_basic = "".join("%s,%s,%s,%s,%s,0\n" % (sid, names[sid], price(refs[sid][0]), price(refs[sid][1]),
                                                price(refs[sid][2]))
                        for sid, m in stocks.items() if m == "TSE")
    otc_basic = "".join("%s,%s,%s,%s,%s,OTC,24,0\n" % (sid, names[sid], price(refs[sid][0]), price(refs[sid][1]),
                                                       price(refs[sid][2]))
                        for sid, m in stocks.items() if m == "OTC")
    tx, dow = refs["TXFA7"], refs["DOWI"]
    tfe_basic = ("TXFA7,%d,%d,%d,F,0,0,N,\n" % (tx[0] // 100, tx[1] // 100, tx[2] // 100) +
                 "DOWI,%s,%s,%s,%s,,2,2,N,\n" % (price(dow[0]), price(dow[1]), price(dow[2]),
                                                 CHART_END.replace("/", "")))
    day_scenario = json.load(open(os.path.join(HERE, "scenarios", "day.json"), encoding="utf-8"))
    on_login = [
        [["TSE_FORMER", "<ID>basic</ID><TICKS>" + tse_basic + "</TICKS><BESTFIVE></BESTFIVE>"],
         ["OTC_FORMER", "<ID>basic</ID><TICKS>" + otc_basic + "</TICKS><BESTFIVE></BESTFIVE>"],
         ["TFE_FORMER", "<ID>basic</ID><TICKS>" + tfe_basic + "</TICKS><BESTFIVE></BESTFIVE>"]],
        day_scenario["on_login"][1],  # the main and kind sections of the small day
    ]
    history = {}
    days = {}
    for sid, market in stocks.items():
        ticks, last, high, low, total = stored_day(sid, refs[sid][0])
        history["%s:%s" % (market, sid)] = {"ticks": ticks, "bestfive": ""}
        days[sid] = (last, high, low, total)
    history["TFE:TXFA7"] = {"ticks": "\n".join(make_day.tfe_tick(s, "TXFA7", "08:45:%02d" % s, tx[0] // 100 + s, 2,
                                                                 2 * s) for s in range(1, 31)) + "\n",
                            "bestfive": ""}
    r = refs["9901"][0]
    last, high, low, total = days["9901"]
    serial = 62

    def t9901(s, t, p, vol=1, status="NNNNNNN"):
        return ["TSE", live_tick(s, "9901", t, p, vol, total + vol, r, max(high, p), min(low, p), status)]

    live = {
        "day": [["TSE" if stocks[sid] == "TSE" else "OTC",
                 live_tick(62, sid, "10:01:10", days[sid][0] + chart_history.tick_of(days[sid][0]), 3,
                           days[sid][3] + 3, refs[sid][0], max(days[sid][1], days[sid][0] +
                                                                 chart_history.tick_of(days[sid][0])),
                           days[sid][2])]
                for sid in stocks],
        "status": [t9901(serial, "10:01:20", last, status="YNNNNNN"),
                   t9901(serial + 1, "10:01:30", last, status="NNNYNNN")],
        "special": [["TSE", "99999,9901,測試九九,14:30:00,%s,120" % price(last)],
                    ["TSE", "99998,9901,測試九九,14:30:00,%s,2,%s,%s" % (price(last), price(last - 5), price(last))]],
        "gap": [t9901(63, "10:02:00", last + 10), t9901(61, "10:01:40", last - 10), t9901(62, "10:01:50", last)],
        "zero": [t9901(64, "10:03:00", 0)],
        "close": [t9901(65, "13:30:00", last + 5), t9901(66, "13:31:05", last + 10)],
        "badtime": [t9901(67, "9:0:5", last)],
        "index": [["TSE", make_day.tse_main(3, "10:05:05")], ["OTC", make_day.otc_main(3, "10:05:05")]],
        "weekend": [t9901(70, "13:29:00", last - 5), t9901(1, "09:00:10", last + 5)],
    }
    scenario = {"on_login": on_login, "history": history, "live": live,
                "chart": {"end": CHART_END, "refs": {k: [price(v) for v in refs[k]] for k in refs}}}
    with open(os.path.join(HERE, "scenarios", "chart.json"), "w", encoding="utf-8") as f:
        json.dump(scenario, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
