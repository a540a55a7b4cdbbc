#!/usr/bin/env python3
"""Writes the settlement views' quote day: the market of scenarios/day.json
with the basic data of the account book's stocks (the web peer's
pages/account_book.py), so that ids, names and limits agree with what the
account service says of them.

  basic   every listed ("T", "3", "X") and over-the-counter ("O") stock of
          the book, the emerging ones ("E") as EMG, but the one the basic
          data lacks; 9105 without price limits (9995.00 and 0.01, isNL
          "Y").
  trades  (live group) one trade of every stock of the basic data but
          NO_TRADE, which keeps its basic data and never trades.
  retrade (live group) a second trade of 2330 one tick up.

Beside it OUT.traded: the ids of "trades", one a line.

    python3 make_settlement.py OUT.json
"""

import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "web", "pages"))

import account_book  # noqa: E402

NO_TRADE = "2409"


def live_trade(serial, sid, time, price, vol, total):
    bid, ask = "%.2f" % (price - 0.05), "%.2f" % price
    f = [""] * 47
    f[0], f[1] = str(serial), sid
    f[6], f[7], f[8] = time, "%.2f" % price, str(vol)
    f[10], f[13], f[14], f[15], f[16] = str(total), "%.2f" % price, "%.2f" % price, "%.2f" % price, "0.00"
    for n in range(1, 6):
        f[15 + 2 * n] = "%.2f" % (price - 0.05 * n)
        f[16 + 2 * n] = str(10 * n)
        f[25 + 2 * n] = "%.2f" % (price + 0.05 * (n - 1))
        f[26 + 2 * n] = str(20 * n)
    f[37], f[38] = bid, ask
    f[40], f[41], f[42] = "12.7", "8", "3"
    f[43] = "NNNNNNN"
    return ",".join(f)


def main():
    out = sys.argv[1]
    with open(os.path.join(HERE, "scenarios", "day.json"), encoding="utf-8") as f:
        scenario = json.load(f)
    stocks = [s for s in account_book.book().stocks.values() if not s.get("missing")]
    tse, otc = [], []
    for s in stocks:
        line = [s["stock_id"], s["stock_name"], s["yClose"], s["Up"], s["Dn"]]
        if s["market"] == "O":
            otc.append(",".join(line + ["OTC", "24", "0"]))
        elif s["market"] == "E":
            otc.append(",".join(line + ["EMG", "31", s["yClose"]]))
        else:
            tse.append(",".join(line + ["0"]))
    for frame in scenario["on_login"]:
        for pair in frame:
            if pair[1].startswith("<ID>basic</ID>") and pair[0] in ("TSE_FORMER", "OTC_FORMER"):
                lines = tse if pair[0] == "TSE_FORMER" else otc
                pair[1] = "<ID>basic</ID><TICKS>" + "\n".join(lines) + "\n</TICKS><BESTFIVE></BESTFIVE>"
    scenario["history"] = {}
    trades, traded = [], []
    for n, s in enumerate(stocks):
        if s["stock_id"] == NO_TRADE:
            continue
        market = "OTC" if s["market"] in ("O", "E") else "TSE"
        price = float(s["yClose"])
        trades.append([market, live_trade(1, s["stock_id"], "10:00:%02d" % (n % 60), price, 1 + n % 5, 1 + n % 5)])
        traded.append(s["stock_id"])
    tsmc = next(s for s in stocks if s["stock_id"] == "2330")
    scenario["live"] = {
        "trades": trades,
        "retrade": [["TSE", live_trade(2, "2330", "10:01:00", float(tsmc["yClose"]) + 1, 2, 3)]],
    }
    with open(out, "w", encoding="utf-8") as f:
        json.dump(scenario, f, ensure_ascii=False)
    with open(out + ".traded", "w", encoding="utf-8") as f:
        f.write("\n".join(traded) + "\n")


if __name__ == "__main__":
    main()
