#!/usr/bin/env python3
"""Writes scenarios/areas.json and scenarios/areas_no_bt.json: the market of
the option T-quote, the warrant and odd-lot areas and the real-time
selection.

- Options: TXO for two delivery months (January and February of the year
  digit 7), 130 strikes each (13000 to 19450 by 50), calls and puts, prices
  with one decimal; CDO, a product with one strike decimal, with the
  strikes 52, 52.5 and 55 of January.
- Listed stocks 2330, 3008, 2317 and 1101-1160; the warrants of 2330:
  03123P (a put), 03123C (a bull), 70123Y (a bear) and 031234 (a call); the
  odd-lot series of 2330, 3008, 2317 and 1101-1125.
- Over-the-counter stocks 2065, 5609, 6016 and 5001-5035 with their odd-lot
  series.
areas_no_bt.json is the same market without the listed odd-lot series.
Live groups:
- `tquote`: trades and best fives of TXO series of the first month: the
  call and the put of row 1, the call of row 120 (18950), a best five at the
  limit prices and at 99999.
- `dynamic`: "DYNAMIC_STKS" selection records of two conditions, one with a
  7-character time (which the terminal drops).
- `odd`: odd-lot trades of 2330, 3008 and 2317.
Run it again after changing the market; the JSON is what the tests read.
"""

import json
import os

from make_day import otc_main, stock, tse_main

YEAR = "7"
MONTHS = ["A", "B"]
PUT = {"A": "M", "B": "N"}
STRIKES = [13000 + 50 * i for i in range(130)]
LISTED = ["2330", "3008", "2317"] + ["%d" % i for i in range(1101, 1161)]
ODD_LISTED = ["2330", "3008", "2317"] + ["%d" % i for i in range(1101, 1126)]
OTC = ["2065", "5609", "6016"] + ["%d" % i for i in range(5001, 5036)]
WARRANTS = [("03123P", "台積電元大54售01"), ("03123C", "台積電凱基5A牛"),
            ("70123Y", "台積電元大5B熊"), ("031234", "台積電凱基54購01")]


def ref(i):
    return 50.0 + i


def names(sid):
    return {"2330": "台積電", "3008": "大立光", "2317": "鴻海", "2065": "世豐", "5609": "中菲行",
            "6016": "康和證"}.get(sid, "股%s" % sid)


def option_line(sid, refp, digits):
    # id, reference, limit up, limit down, kind, price decimals, strike decimals, flag
    return "%s,%.1f,%.1f,%.1f,O,1,%d,N,\n" % (sid, refp, refp * 10, 0.1, digits)


def tfe_tick(serial, cid, time, bid, ask, price, vol, total, change):
    return "<TYPE>TICK</TYPE><DATA>%s</DATA>" % ",".join(
        [str(serial), cid, time, str(bid), str(ask), str(price), str(vol), str(total), str(change),
         str(price), str(price), str(price), "", ""])


def tfe_five(cid, bid, ask):
    f = [cid]
    for n in range(5):
        f += [str(bid - n if bid < 99999 else bid), str(n + 1)]
    for n in range(5):
        f += [str(ask + n if ask < 99999 else ask), str(n + 6)]
    return "<TYPE>BESTFIVE</TYPE><DATA>%s</DATA>" % ",".join(f)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    options = ""
    for m in MONTHS:
        for i, k in enumerate(STRIKES):
            options += option_line("TXO%05d%s%s" % (k, m, YEAR), ref(i), 0)
            options += option_line("TXO%05d%s%s" % (k, PUT[m], YEAR), ref(129 - i), 0)
    for k in (520, 525, 550):
        options += option_line("CDO%05dA%s" % (k, YEAR), 3.0, 1)
        options += option_line("CDO%05dM%s" % (k, YEAR), 2.0, 1)

    def listed_lines(with_bt):
        text = "".join("%s,%s,100.00,110.00,90.00,0\n" % (s, names(s)) for s in LISTED)
        text += "".join("%s,%s,1.50,2.50,0.50,0\n" % w for w in WARRANTS)
        if with_bt:
            text += "".join("%s.BT,%s,100.00,110.00,90.00,1000\n" % (s, names(s)) for s in ODD_LISTED)
        return text

    otc = "".join("%s,%s,50.00,55.00,45.00,OTC,24,0\n" % (s, names(s)) for s in OTC)
    otc += "".join("%s.BT,%s,50.00,55.00,45.00,OTC,24,0\n" % (s, names(s)) for s in OTC)

    def on_login(with_bt):
        return [[
            ["TSE_FORMER", "<ID>basic</ID><TICKS>" + listed_lines(with_bt) + "</TICKS><BESTFIVE></BESTFIVE>"],
            ["OTC_FORMER", "<ID>basic</ID><TICKS>" + otc + "</TICKS><BESTFIVE></BESTFIVE>"],
            ["TFE_FORMER", "<ID>basic</ID><TICKS>TXFA7,17000,18700,15300,F,0,0,N,\n" + options
             + "</TICKS><BESTFIVE></BESTFIVE>"],
        ]]

    first_call, first_put = "TXO13000A7", "TXO13000M7"
    row120 = "TXO18950A7"
    tquote = [
        ["TFE", tfe_tick(1, first_call, "09:00:01", 104.0, 106.0, 105.0, 3, 3, 2.0)],
        ["TFE", tfe_tick(1, first_put, "09:00:01", 100.0, 105.0, 105.0, 4, 4, -3.5)],
        ["TFE", tfe_tick(1, row120, "09:00:02", 0, 0, 168.0, 7, 7, 0)],
        ["TFE", tfe_five(row120, 1690.0, 1695.0)],
        ["TFE", tfe_five(first_put, 99999.0, 99999.0)],
    ]
    dynamic = [
        ["SimpleReply", "DYNAMIC_STKS,1,09:30:01,2330,C01,創盤中新高"],
        ["SimpleReply", "DYNAMIC_STKS,2,09:30:02,3008,C02,爆量長紅"],
        ["SimpleReply", "DYNAMIC_STKS,3,9:30:03,2317,C01,時間只有七碼"],
        ["SimpleReply", "DYNAMIC_STKS,4,09:30:04,1101,C01,帶量突破"],
    ]
    odd = [["TSE_BITTY", stock(1, sid + ".BT", "09:30:%02d" % i, "%.2f" % p, 120 + i, 500 + i, "%.2f" % (p - 100),
                               "%.2f" % p, "%.2f" % p, "%.2f" % p, "%.2f" % (p - 0.5), "%.2f" % p)]
           for i, (sid, p) in enumerate((("2330", 101.5), ("3008", 99.0), ("2317", 100.5)))]
    main_frames = [["TSE", tse_main(2, "09:10:05")], ["OTC", otc_main(2, "09:10:05")]]
    for name, with_bt in (("areas.json", True), ("areas_no_bt.json", False)):
        scenario = {"on_login": on_login(with_bt), "history": {},
                    "live": {"tquote": tquote, "dynamic": dynamic, "odd": odd, "main": main_frames}}
        with open(os.path.join(here, "scenarios", name), "w", encoding="utf-8") as f:
            json.dump(scenario, f, ensure_ascii=False, indent=0)
            f.write("\n")


if __name__ == "__main__":
    main()
