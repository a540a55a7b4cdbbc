#!/usr/bin/env python3
"""Writes scenarios/finder.json: the market of the stock finder, the
watch-list editor and the finder benchmark.

- 1,200 listed stocks (1100-2299, and 2330 台積電, 2331 台積電-KY with a
  name that shares 台積電's prefix), 600 over-the-counter stocks (5000-5599;
  5388 許氏企業 and 5389 功學社, Big5 names whose second byte is 0x5C) and
  200 emerging stocks (7000-7199): 2,000 in all, with the odd-lot lines
  (".BT") of every listed and over-the-counter stock;
- 20,000 warrants on the listed market: 2,000 for each of the prefixes
  03 to 08 and 70 to 73 (030000-031999, ..., 731999);
- the futures TXF, MXF and MX1 (a weekly product named after MXF) and the
  options TXO, one month each.
Run it again after changing the market; the JSON is what the tests read.
"""

import json
import os

LISTED = ["%d" % i for i in range(1100, 2300)] + ["2330", "2331"]
OTC = ["%d" % i for i in range(5000, 5600)]
EMERGING = ["%d" % i for i in range(7000, 7200)]
WARRANT_PREFIXES = ["03", "04", "05", "06", "07", "08", "70", "71", "72", "73"]
NAMES = {"2330": "台積電", "2331": "台積電-KY", "5388": "許氏企業", "5389": "功學社", "1101": "台泥"}


def name(sid):
    return NAMES.get(sid, "股%s" % sid)


def ref(sid):
    return 10.0 + int(sid) % 90


def line(sid, shown, tail):
    y = ref(sid)
    return "%s,%s,%.2f,%.2f,%.2f,%s\n" % (shown, name(sid), y, y * 1.1, y * 0.9, tail)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    tse = "".join(line(s, s, "0") for s in LISTED)
    tse += "".join(line(s, s + ".BT", "1000") for s in LISTED)
    tse += "".join("%s%04d,權證%s%04d,1.50,2.50,0.50,0\n" % (p, i, p, i)
                   for p in WARRANT_PREFIXES for i in range(2000))
    otc = "".join(line(s, s, "OTC,24,0") for s in OTC)
    otc += "".join(line(s, s + ".BT", "OTC,24,0") for s in OTC)
    otc += "".join(line(s, s, "EMG,31,%.2f" % ref(s)) for s in EMERGING)
    tfe = "TXFA7,17000,18700,15300,F,0,0,N,\nMXFA7,17000,18700,15300,F,0,0,N,\n"
    tfe += "MX1A7,17000,18700,15300,F,0,0,N,\n"
    tfe += "".join("TXO%05d%s7,100.0,1000.0,0.1,O,1,0,N,\n" % (k, m)
                   for k in range(16000, 18000, 100) for m in ("A", "M"))
    scenario = {"on_login": [[
        ["TSE_FORMER", "<ID>basic</ID><TICKS>" + tse + "</TICKS><BESTFIVE></BESTFIVE>"],
        ["OTC_FORMER", "<ID>basic</ID><TICKS>" + otc + "</TICKS><BESTFIVE></BESTFIVE>"],
        ["TFE_FORMER", "<ID>basic</ID><TICKS>" + tfe + "</TICKS><BESTFIVE></BESTFIVE>"],
    ]], "history": {}, "live": {}}
    with open(os.path.join(here, "scenarios", "finder.json"), "w", encoding="utf-8") as f:
        json.dump(scenario, f, ensure_ascii=False, indent=0)
        f.write("\n")


if __name__ == "__main__":
    main()
