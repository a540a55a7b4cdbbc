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
        _, inventory = ask("pbms3001", "9A01,1234567,,", "20261228")
        held = {(r[1], r[2]): int(r[16]) for r in inventory}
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

    def test_the_inventory_holds_what_was_held_before_today_and_todays_fills(self):
        _, inventory = ask("pbms3001", "9A01,1234567,,", "20261228")
        self.assertTrue(all(len(r) == 17 for r in inventory))
        # stock, kind: yesterday's quantity, bought and sold today, held now.
        self.assertEqual({(r[2], r[1]): (int(r[4]), int(r[6]), int(r[8]), int(r[16])) for r in inventory},
                         {("2330", "現股"): (1000, 2000, 1000, 2000), ("2330", "融資"): (1000, 0, 0, 1000),
                          ("2317", "現股"): (500, 0, 0, 500), ("2317", "融券"): (2000, 0, 0, 2000)})
        # The orders of the day, filled or not, are the ordered quantities:
        # 2 lots of 2330 and 1 lot bought, 1 lot sold.
        line = next(r for r in inventory if (r[2], r[1]) == ("2330", "現股"))
        self.assertEqual((int(line[5]), int(line[7])), (3000, 1000))


class TradesMadeInTheDemoTest(unittest.TestCase):
    """The reply peer's book as the demo's trades leave it: every service
    follows them."""

    def setUp(self):
        import tempfile
        self.dir = tempfile.TemporaryDirectory()
        self.book = os.path.join(self.dir.name, "book.json")
        with open(os.path.join(HERE, "..", "reply", "demo_day.json"), encoding="utf-8") as f:
            self.orders = json.load(f)

    def tearDown(self):
        self.dir.cleanup()

    def trade(self, number, stock, kind, side, lots, price, time):
        self.orders.append({"number": number, "account": "000000000079A01123456", "market": "0", "stock": stock,
                            "side": side, "kind": kind, "price": price, "lots": lots, "deleted": 0, "dealt": lots,
                            "time": time, "msg": "全部成交",
                            "fills": [{"lots": lots, "price": price, "time": time, "serial": "0000%04d" % len(self.orders)}]})
        with open(self.book, "w", encoding="utf-8") as f:
            json.dump(self.orders, f, ensure_ascii=False)

    def ask(self, code, datalist):
        args = dict(demo_args(), day_book=self.book)
        return ask(code, datalist, "20261228", args)[1]

    def held(self):
        return {(r[2], r[1]): int(r[16]) for r in self.ask("pbms3001", "9A01,1234567,,")}

    def test_a_buy_of_a_stock_not_held_is_a_new_holding_and_lot(self):
        self.trade("A0100", "2454", "現", "B", 2, "1000.00", "11:00:00")
        self.assertEqual(self.held()[("2454", "現股")], 2000)
        lots = [l for l in self.ask("pbms2002", "9A01,1234567,,") if l[3] == "2454"]
        self.assertEqual([(l[2], l[5], int(l[7]), l[8]) for l in lots], [("A0100", "現股", 2000, "1000.00")])
        sums = {(r[1], r[3]): int(r[4]) for r in self.ask("pbms2001", "9A01,1234567,,")}
        self.assertEqual(sums[("2454", "現股")], 2000)
        # The statement and the settlement estimate carry the buy: 2,000 x
        # 1,000 and its fee of 0.1425 %, paid.
        bill = [r for r in self.ask("pbms1004", "9A01,1234567,2026/12/28,2026/12/28,,,") if r[4] == "2454"]
        self.assertEqual([(r[2], r[3], r[6], r[8], r[9], r[18]) for r in bill],
                         [("現股", "B", "2000", "2000000", "2850", "-2002850")])
        self.assertIn("2454", [r[4] for r in self.ask("pbms1003", "9A01,1234567")])

    def test_a_second_sale_day_trades_the_days_other_buy(self):
        self.trade("A0101", "2330", "現", "S", 1, "510.00", "11:00:00")
        held = self.held()
        # 2,000 held after the morning's trades, 1,000 sold now; the lots
        # left: the two bought today (the sale day-trades the buy at 502).
        self.assertEqual(held[("2330", "現股")], 1000)
        pairs = self.ask("pbms4001", "9A01,1234567")
        self.assertEqual([(p[12], p[13]) for p in pairs], [("A0001", "A0005"), ("A0004", "A0101")])
        realised = self.ask("pbms2004", "9A01,1234567,2026/12/28,2026/12/28")
        self.assertEqual([(r[1], r[4], r[13]) for r in realised],
                         [("2330", "現股互抵", "A0005"), ("2330", "現股互抵", "A0101")])
        # The second pair: sold 1,000 at 510 (fee 726, tax 765), bought at
        # 502 (fee 715): its legs' payments leave 509,274 - 502,715.
        self.assertEqual(int(pairs[1][11]), (510000 - 726 - 765) - (502000 + 715))
        lots = [(l[2], int(l[7])) for l in self.ask("pbms2002", "9A01,1234567,,") if (l[3], l[5]) == ("2330", "現股")]
        self.assertEqual(lots, [("H0007", 1000)])

    def test_a_sale_beyond_todays_buys_sells_the_oldest_lot(self):
        self.trade("A0101", "2330", "現", "S", 1, "510.00", "11:00:00")
        self.trade("A0102", "2330", "現", "S", 1, "511.00", "11:05:00")
        self.assertEqual(self.held()[("2330", "現股")], 0)
        realised = self.ask("pbms2004", "9A01,1234567,2026/12/28,2026/12/28")
        self.assertEqual([(r[4], r[13]) for r in realised][-1], ("現股", "A0102"))
        # Sold at 511 (fee 728, tax 1,533) the lot bought at 496 (T-20,
        # fee 706): net 508,739 against a cost of 496,706.
        self.assertEqual((realised[-1][8], realised[-1][9], realised[-1][11]), ("508739", "496706", "12033"))
        fills = self.ask("pbms2005", "9A01,1234567,2026/12/28,2330")
        self.assertIn(("B", "496.00", "H0007"), [(f[5], f[7], f[14]) for f in fills])

    def test_margin_and_short_trades_open_and_close_their_lots(self):
        self.trade("A0103", "2330", "資", "S", 1, "510.00", "11:00:00")
        self.trade("A0104", "2317", "券", "B", 1, "100.00", "11:01:00")
        self.trade("A0105", "2317", "資", "B", 1, "100.50", "11:02:00")
        held = self.held()
        self.assertEqual((held[("2330", "融資")], held[("2317", "融券")], held[("2317", "融資")]), (0, 1000, 1000))
        self.assertEqual([m[4] for m in self.ask("pbms3002", "9A01,1234567,,")], ["2317"])
        self.assertEqual([(s[4], int(s[8])) for s in self.ask("pbms3003", "9A01,1234567,,")], [("2317", 1000)])
        kinds = [r[4] for r in self.ask("pbms2004", "9A01,1234567,2026/12/28,2026/12/28")]
        self.assertEqual(sorted(kinds), ["現股互抵", "融券", "融資"])
        positions = self.ask("pbms5002", "9A01,1234567")
        self.assertEqual([(p[2], p[4], int(p[6])) for p in positions], [("融券", "2317", 1000), ("融資", "2317", 1000)])

    def test_a_broken_book_leaves_the_start_of_day(self):
        with open(self.book, "w", encoding="utf-8") as f:
            f.write("{not json")
        self.assertEqual(self.held()[("2330", "現股")], 2000)


if __name__ == "__main__":
    unittest.main()
