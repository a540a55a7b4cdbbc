#!/usr/bin/env python3
"""Self-test of the demo account's answers of the account-query service:
dated from the request's day, narrowed to the asked range, and agreeing
with the demo's inventory and with each other."""

import hashlib
import json
import os
import re
import sys
import unittest

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "pages"))
import account_bc  # noqa: E402


class Request:
    def __init__(self, body, args):
        self.body = body.encode("utf-8")
        self.args = args

    def header(self, name):
        return "text/xml; charset=utf-8" if name == "Content-Type" else None


def demo_args():
    with open(os.path.join(HERE, "demo_pages.json"), encoding="utf-8") as f:
        pages = json.load(f)["pages"]
    return next(p["args"] for p in pages if p.get("handler") == "account_bc")


def ask(code, datalist, reqdate, args=None):
    reqtime = "101500"
    tcode = hashlib.md5(("AP" + code + reqdate + reqtime + account_bc.DEFAULT_SECRET).encode()).hexdigest()
    body = ("<r><svcType>AP</svcType><svcToken>%s</svcToken><reqdate>%s</reqdate><reqtime>%s</reqtime>"
            "<tcode>%s</tcode><datalist><l>%s</l></datalist></r>" % (code, reqdate, reqtime, tcode, datalist))
    _, _, answer = account_bc.handle(Request(body, args or demo_args()))
    text = answer.decode("utf-8")
    return re.search(r"<respcode>(.*?)</respcode>", text).group(1), \
        [row.split(",") for row in re.findall(r"<l>(.*?)</l>", text)]


class DemoAccountTest(unittest.TestCase):
    def test_todays_statement_and_profit_are_dated_from_the_request_and_narrowed_to_its_range(self):
        for reqdate, today in (("20261228", "2026/12/28"), ("20270301", "2027/03/01")):
            code, rows = ask("pbms1004", "9A01,1234567,%s,%s,,," % (today, today), reqdate)
            self.assertEqual(code, "000")
            self.assertEqual([(r[1], r[2], r[3], r[4]) for r in rows],
                             [(today, "現沖", "B", "2330"), (today, "現股", "B", "2330"), (today, "現沖", "S", "2330")])
            self.assertTrue(all(len(r) == 31 for r in rows))
            _, rows = ask("pbms2004", "9A01,1234567,%s,%s" % (today, today), reqdate)
            self.assertEqual([(r[1], r[3], r[4]) for r in rows], [("2330", today, "現股互抵")])
        # A range of a year holds the earlier trades and sales too, in order.
        _, rows = ask("pbms1004", "9A01,1234567,2026/01/01,2026/12/28,,,", "20261228")
        self.assertEqual(len(rows), 13)
        self.assertEqual(rows, sorted(rows, key=lambda r: r[1]))
        _, rows = ask("pbms2004", "9A01,1234567,2026/01/01,2026/12/28", "20261228")
        self.assertEqual([r[3] for r in rows], ["2026/09/09", "2026/10/29", "2026/11/18", "2026/12/28"])
        # A range without trades: the service's "no data".
        self.assertEqual(ask("pbms2004", "9A01,1234567,2020/01/01,2020/01/31", "20261228")[0], "100")

    def test_the_day_trade_agrees_across_the_settlement_statement_and_profit(self):
        _, pairs = ask("pbms4001", "9A01,1234567", "20261228")
        self.assertEqual(len(pairs), 1)
        pair = pairs[0]
        self.assertEqual((pair[0], pair[2], pair[4], pair[14]), ("2026/12/28", "2330", "1000", "現沖"))
        _, legs = ask("pbms1004", "9A01,1234567,2026/12/28,2026/12/28,,,", "20261228")
        legs = [r for r in legs if r[2] == "現沖"]
        # The pair's profit is what its two legs' payments leave.
        self.assertEqual(sum(int(r[18]) for r in legs), int(pair[11]))
        self.assertEqual(legs[-1][30], pair[11])
        _, profit = ask("pbms2004", "9A01,1234567,2026/12/28,2026/12/28", "20261228")
        self.assertEqual(profit[0][11], pair[11])
        _, fills = ask("pbms2005", "9A01,1234567,2026/12/28,2330", "20261228")
        self.assertEqual([(f[5], f[7], f[4]) for f in fills], [("B", "500.00", "現股互抵"), ("S", "505.00", "現股互抵")])
        # Today's settlement estimate: the plain buy and the pair's legs.
        _, today = ask("pbms1003", "9A01,1234567", "20261228")
        self.assertEqual([(r[2], r[3], r[7]) for r in today],
                         [("現沖", "B", "500.00"), ("現股", "B", "502.00"), ("現沖", "S", "505.00")])
        self.assertTrue(all(len(r) == 30 for r in today))

    def test_todays_trades_are_the_reply_peers_day_book(self):
        with open(os.path.join(HERE, "..", "reply", "demo_day.json"), encoding="utf-8") as f:
            book = json.load(f)
        fills = sorted((o["number"], o["side"], fill["price"], fill["lots"] * 1000)
                       for o in book if o["account"].endswith("9A01123456") for fill in o["fills"])
        _, rows = ask("pbms1004", "9A01,1234567,2026/12/28,2026/12/28,,,", "20261228")
        self.assertEqual(sorted((r[21], r[3], r[7], int(r[6])) for r in rows), fills)

    def test_the_margin_and_short_lots_are_those_of_the_inventory(self):
        inventory = [r.split(",") for r in re.findall(r"<l>(.*?)</l>", demo_args()["replace"]["pbms3001"])]
        held = {(r[1], r[2]): int(r[4]) for r in inventory}
        _, margin = ask("pbms3002", "9A01,1234567,,", "20261228")
        self.assertEqual([(m[4], int(m[8])) for m in margin], [("2330", held[("融資", "2330")])])
        self.assertEqual(margin[0][0], "20261216")
        _, shorts = ask("pbms3003", "9A01,1234567,,", "20261228")
        self.assertEqual([(s[4], int(s[8])) for s in shorts], [("2317", held[("融券", "2317")])])
        self.assertEqual((len(margin[0]), len(shorts[0])), (15, 19))
        # The unrealised profits: a line for each holding of the inventory,
        # its lots adding up to it.
        _, sums = ask("pbms2001", "9A01,1234567,,", "20261228")
        self.assertEqual({(r[3], r[1]): int(r[4]) for r in sums}, held)
        _, lots = ask("pbms2002", "9A01,1234567,,", "20261228")
        for r in sums:
            mine = [l for l in lots if (l[3], l[5]) == (r[1], r[3])]
            self.assertEqual(sum(int(l[7]) for l in mine), int(r[4]))
            self.assertEqual(sum(int(l[14]) for l in mine), int(r[18]), r)
        # The maintenance positions are the margin and short holdings.
        _, positions = ask("pbms5002", "9A01,1234567", "20261228")
        self.assertEqual([(p[2], p[4], int(p[6])) for p in positions],
                         [("融資", "2330", held[("融資", "2330")]), ("融券", "2317", held[("融券", "2317")])])
        _, total = ask("pbms5001", "9A01,1234567", "20261228")
        self.assertEqual(total[0][1:4], ["合併", "999999", "合計"])


if __name__ == "__main__":
    unittest.main()
