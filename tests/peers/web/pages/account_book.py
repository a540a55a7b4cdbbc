"""A generated book of holdings for the account-query service.

One seeded script makes the accounts, their inventory rows (pbms3001), the
open margin-purchase and short-sale lots behind them (pbms3002, pbms3003),
and the basic data and trade units of every stock held, so that the ids,
limits and units the terminal reads from the quote side agree with what the
account service says. Run as a program it writes the whole book as JSON
(for the tests and the demo, which load the basic data and units from it):

    python3 account_book.py --json book.json

Account 9A01-123456-7 holds 200 stocks over cash, margin purchase and short
sale in the markets "T", "O", "E", "3" and "X", among them: odd lots of 800,
1,500 and 2,500 shares, a position of 1,234,567 shares, a stock traded in
units of one share, an emerging stock (MT "7"), a stock without price
limits (isNL "Y"), a stock missing from the basic data, a row whose every
balance is "0" and one that holds only a sell order (cd_S_o). Two more
accounts hold a few stocks; a fourth holds nothing.
"""

import json
import random
import sys

SEED = 48

ACCOUNTS = [
    # branch, account (6 digits + check), display name
    ("9A01", "1234567", "王小明"),
    ("9A01", "2345678", "李大華"),
    ("9A01", "3456789", "陳美玲"),
    ("9A01", "4567890", "林空戶"),
]
EMPTY_ACCOUNT = "4567890"

MARKET_MT = {"T": "1", "O": "2", "E": "7", "3": "1", "X": "1"}
KIND_TEXT = {"cd": "現股", "mb": "融資", "ms": "融券"}

# Stocks with a special part in the tests, by id.
SPECIAL = {
    "2330": {"name": "台積電", "market": "T", "close": 580.0},
    "2317": {"name": "鴻海", "market": "T", "close": 105.5},
    "2002": {"name": "中鋼", "market": "T", "close": 25.3},
    "2303": {"name": "聯電", "market": "T", "close": 48.2},
    "2409": {"name": "友達", "market": "T", "close": 16.85},
    "6666": {"name": "興櫃股", "market": "E", "close": 33.0},
    "9105": {"name": "無漲跌", "market": "T", "close": 12.5, "isNL": "Y"},
    "9999": {"name": "無基本", "market": "T", "close": 10.0, "missing": True},
    "0099": {"name": "單股", "market": "T", "close": 88.0, "unit": 1},
    "2603": {"name": "長榮", "market": "T", "close": 150.0},
    "2609": {"name": "陽明", "market": "O", "close": 60.0},
}


def price_text(x):
    return "%.2f" % x


def _limits(close):
    return price_text(round(close * 1.1, 2)), price_text(round(close * 0.9, 2))


def _qty_fields(yq, tq1, tq, b_o="0", b_t="0", s_o="0", s_t="0"):
    return [str(yq), b_o, b_t, s_o, s_t, "0", "0"], str(tq1), str(tq)


class Book:
    def __init__(self, seed=SEED):
        rnd = random.Random(seed)
        self.stocks = {}     # id -> record of the basic data
        self.holdings = {}   # account -> [(kind, stock, yQ, B_o, B_t, S_o, S_t, tQ_1, tQ)]
        self.lots = {"pbms3002": {}, "pbms3003": {}}  # code -> account -> [line]
        main = ACCOUNTS[0][1]
        rows = []
        for sid, s in SPECIAL.items():
            self._add_stock(sid, s["name"], s["market"], s["close"], s.get("unit", 1000), s.get("isNL", "N"),
                            s.get("missing", False))
        rows += [
            ("cd", "2330", 1234567, "0", "0", "0", "0", 1234567, 1234567),
            ("mb", "2330", 3000, "0", "0", "0", "0", 3000, 3000),
            ("ms", "2317", 2000, "0", "0", "0", "0", 2000, 0),
            ("cd", "2002", 800, "0", "0", "0", "0", 800, 800),
            ("cd", "2303", 1500, "0", "0", "0", "0", 1500, 1500),
            ("cd", "2409", 2500, "0", "0", "0", "0", 2500, 2500),
            ("cd", "6666", 2500, "0", "0", "0", "0", 2500, 2500),
            ("cd", "9105", 5000, "0", "0", "0", "0", 5000, 5000),
            ("cd", "9999", 1000, "0", "0", "0", "0", 1000, 1000),
            ("cd", "0099", 37, "0", "0", "0", "0", 37, 37),
            ("cd", "2603", 0, "0", "0", "0", "0", 0, 0),
            ("cd", "2609", 0, "0", "0", "1000", "0", 0, 0),
        ]
        # The rest of the 200: ids 1101 upward, markets in turn, the kinds
        # held chosen by the index so that every kind occurs often.
        markets = ["T", "O", "E", "3", "X"]
        i = 0
        sid_n = 1101
        while len(self.stocks) < 200:
            sid = str(sid_n)
            sid_n += 7
            if sid in self.stocks:
                continue
            market = markets[i % len(markets)]
            close = round(rnd.uniform(10, 600), 1)
            self._add_stock(sid, "股%03d" % i, market, close, 1000, "N", False)
            lots = (i % 9 + 1) * 1000
            kinds = [k for k, m in (("cd", 2), ("mb", 3), ("ms", 5)) if i % m == 0] or ["cd"]
            for k in kinds:
                ordered = str(rnd.choice([0, 0, 1000]))
                rows.append((k, sid, lots, "0", "0", ordered, "0", lots, lots))
            i += 1
        self.holdings[main] = rows
        # Two more accounts with a few of the same stocks; one with nothing.
        ids = sorted(s for s in self.stocks if s not in SPECIAL)
        self.holdings[ACCOUNTS[1][1]] = [("cd", s, 2000, "0", "0", "0", "0", 2000, 2000) for s in ids[:10]] + \
            [("mb", "2330", 1000, "0", "0", "0", "0", 1000, 1000)]
        self.holdings[ACCOUNTS[2][1]] = [("cd", s, 1000, "0", "0", "0", "0", 1000, 1000) for s in ids[10:15]]
        self.holdings[EMPTY_ACCOUNT] = []
        self._make_lots()

    def _add_stock(self, sid, name, market, close, unit, is_nl, missing):
        up, dn = _limits(close)
        if is_nl == "Y":
            up, dn = "9995.00", "0.01"
        self.stocks[sid] = {
            "stock_id": sid, "stock_name": name, "market": market, "MT": MARKET_MT[market],
            "isNL": is_nl, "yClose": price_text(close), "Up": up, "Dn": dn, "trade_unit": str(unit),
            "missing": missing,
        }

    def _make_lots(self):
        for account, rows in self.holdings.items():
            mb, ms = [], []
            for kind, sid, yq, *_rest in rows:
                if kind not in ("mb", "ms") or yq <= 0:
                    continue
                st = self.stocks[sid]
                close = float(st["yClose"])
                parts = self._split_lots(sid, yq)
                for n, (day, shares, interest) in enumerate(parts):
                    tid = "%s%04d" % ("T" if kind == "mb" else "S", len(mb) + len(ms) + 1)
                    price = round(close * (1 - 0.01 * n), 2)
                    amount = int(round(price * shares))
                    if kind == "mb":
                        financed = amount * 6 // 10
                        mb.append("<l>%s,X,%s,Y,%s,%s,%s,%d,%d,%d,%d,166,%s,0,%s</l>" % (
                            day, tid, sid, st["stock_name"], price_text(price), shares, shares, financed,
                            financed, interest, st["yClose"]))
                    else:
                        deposit = amount * 9 // 10
                        ms.append("<l>%s,X,%s,Y,%s,%s,%s,%d,%d,%d,%d,%d,%d,0,0,180,%s,0,%s</l>" % (
                            day, tid, sid, st["stock_name"], price_text(price), shares, shares, deposit, deposit,
                            amount, amount, interest, st["yClose"]))
            self.lots["pbms3002"][account] = mb
            self.lots["pbms3003"][account] = ms

    @staticmethod
    def _split_lots(sid, shares):
        # 2330's margin lots lie on three days (interest 1,234, 56 and 0);
        # 2317's short lot carries an interest with a fraction.
        if sid == "2330" and shares == 3000:
            return [("20240502", 1000, "1234"), ("20240503", 1000, "56"), ("20240506", 1000, "0")]
        if sid == "2317":
            return [("20240503", shares, "12.6")]
        return [("20240503", shares, "0")]

    # ------------------------------------------------------------ answers

    def dep_lines(self, account):
        out = []
        for kind, sid, yq, b_o, b_t, s_o, s_t, tq1, tq in self.holdings.get(account, []):
            st = self.stocks[sid]
            fields = [st["market"], KIND_TEXT[kind], sid, st["stock_name"], str(yq), b_o, b_t, s_o, s_t,
                      "0", "0", st["yClose"], "0", "0", "0", str(tq1), str(tq)]
            out.append("<l>%s</l>" % ",".join(fields))
        return "".join(out)

    def lot_lines(self, code, account, stock):
        lines = self.lots.get(code, {}).get(account, [])
        if stock:
            lines = [l for l in lines if l.split(",")[4] == stock]
        return "".join(lines)

    def profit_lines(self, account):
        # One unrealised position per holding: cost at the lots' price
        # (the close less 5 per cent), valued at the close.
        out = []
        for kind, sid, yq, *_rest in self.holdings.get(account, []):
            if yq <= 0:
                continue
            st = self.stocks[sid]
            close = float(st["yClose"])
            price = round(close * 0.95, 2)
            cost = int(round(price * yq))
            value = int(round(close * yq))
            profit = value - cost if kind != "ms" else cost - value
            ratio = "%.2f" % (profit * 100.0 / cost) if cost else ""
            fields = ["X", sid, st["stock_name"], KIND_TEXT[kind], str(yq), price_text(price), "0", str(cost),
                      "0", "0", "0", "0", "0", "0", "0", st["yClose"], "0", str(value), str(profit), ratio,
                      "0", "0", "0"]
            out.append("<l>%s</l>" % ",".join(fields))
        return "".join(out)

    def rows(self, code, account, stock=""):
        if code == "pbms3001":
            return self.dep_lines(account)
        if code == "pbms2001":
            return self.profit_lines(account)
        return self.lot_lines(code, account, stock)

    def to_json(self):
        return {
            "accounts": [{"branch": b, "account": a, "name": n, "bracc": b + a,
                          "acc_mix": "%s-%s-%s%s" % (b, a[:6], a[6], n),
                          "cdAG": profit_book.ACCOUNT_CDAG.get(a, ""),
                          "finance_no": profit_book.ACCOUNT_FINANCE.get(a, "")} for b, a, n in ACCOUNTS],
            "stocks": [dict(s, cdAG=profit_book.stock_cdag(s["stock_id"])) for s in self.stocks.values()],
            "holdings": {a: len(r) for a, r in self.holdings.items()},
        }


_BOOK = None


def book():
    global _BOOK
    if _BOOK is None:
        _BOOK = Book()
    return _BOOK


import profit_book  # noqa: E402  (it reads this module's book)


def main(argv):
    if len(argv) == 3 and argv[1] == "--json":
        with open(argv[2], "w", encoding="utf-8") as f:
            json.dump(book().to_json(), f, ensure_ascii=False, indent=1)
        return 0
    print("usage: account_book.py --json FILE", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
