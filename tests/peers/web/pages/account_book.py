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

With "settlement" the book also answers the settlement services from the
same holdings (`settlement_rows`): unrealised positions and their lots
(pbms2001/2002: every position of the 200 stocks, 2330's cash lots on three
days with a user price, a zero-share position, cost totals of 0 and below
0; the other two accounts holding 2330 as well), today's realised profit
(pbms2004: offset "互抵" rows and a zero cost), today's settlement estimate
(pbms1003: a sale of every board-lot position, odd lots, day-trade "沖"
lines and amounts with decimals, a net total above 2^31) and its day-trade
pairs (pbms4001: cash and "資券" pairs), and the maintenance ratio
(pbms5002/5001: margin positions bought today and earlier, one without a
loan, a short-only stock, the main account in margin call at 125.40 with
its credit lines) and its margin-call trial (pbms5003: five fields for an
account holding a short position, four for one without, nothing for one
without margin positions). `settlement_totals` gives the sums a test checks the
grids against, computed here apart from the terminal.
"""

import datetime
import decimal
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

    # ------------------------------------------------------------ settlement

    SETTLEMENT_CODES = ("pbms2001", "pbms2002", "pbms2004", "pbms1003", "pbms4001", "pbms5001", "pbms5002",
                        "pbms5003")

    @staticmethod
    def _today():
        return datetime.date.today().strftime("%Y/%m/%d")

    def _positions(self, account):
        """(kind text, stock, shares, cost price, cost, value, profit, user price flag) of the
        unrealised summary."""
        out = []
        holdings = list(self.holdings.get(account, []))
        if account in (ACCOUNTS[2][1],):
            holdings.append(("cd", "2330", 1000, "0", "0", "0", "0", 1000, 1000))
        for kind, sid, yq, *_rest in holdings:
            if yq <= 0:
                continue
            st = self.stocks[sid]
            close = float(st["yClose"])
            price = round(close * 0.95, 2)
            cost = int(round(price * yq))
            value = int(round(close * yq))
            profit = value - cost if kind != "ms" else cost - value
            out.append([KIND_TEXT[kind], sid, yq, price, cost, value, profit,
                        "1" if (sid == "2330" and kind == "cd" and account == ACCOUNTS[0][1]) else "0"])
        if account == ACCOUNTS[0][1]:
            out.append(["現股", "2603", 0, 0.0, 0, 0, 0, "0"])          # no shares left
            out.append(["融資", "9105", 1000, 0.0, 0, 12500, 12500, "0"])  # a cost of 0
            out.append(["融券", "2409", 1000, 16.0, -1000, 16850, 100, "0"])  # a cost below 0
        return out

    def _rst_sum(self, account):
        out = []
        for kind, sid, yq, price, cost, value, profit, adj in self._positions(account):
            st = self.stocks[sid]
            ratio = "%.2f" % (profit * 100.0 / abs(cost)) if cost else ""
            fields = ["X", sid, st["stock_name"], kind, str(yq), price_text(price), "0", str(cost), "0", "0", "0",
                      "0", "0", "0", "0", st["yClose"], "0", str(value), str(profit), ratio, adj, "0", "0"]
            out.append("<l>%s</l>" % ",".join(fields))
        return "".join(out)

    def _rst_det(self, account, stock):
        out = []
        days = ["2024/05/02", "2024/05/03", "2024/05/06"]
        n = 0
        for kind, sid, yq, price, cost, value, profit, adj in self._positions(account):
            if stock and sid != stock:
                continue
            st = self.stocks[sid]
            side = "S" if kind == "融券" else "B"
            parts = [(days[i], yq // 3 + (yq % 3 if i == 2 else 0)) for i in range(3)] \
                if (sid == "2330" and kind == "現股") else [("2024/05/03", yq)]
            for day, shares in parts:
                n += 1
                lot_cost = int(round(price * shares))
                lot_value = int(round(float(st["yClose"]) * shares))
                lot_profit = lot_value - lot_cost if side == "B" else lot_cost - lot_value
                ratio = "%.2f" % (lot_profit * 100.0 / abs(lot_cost)) if lot_cost else ""
                own = "575" if adj == "1" and day == days[0] else "0"
                fields = ["X", day, "L%04d" % n, sid, st["stock_name"], kind, side, str(shares), price_text(price),
                          own, str(lot_cost), st["yClose"], "0", str(lot_value), str(lot_profit), ratio, "0",
                          str(int(round(lot_cost * 0.001425)))]
                out.append("<l>%s</l>" % ",".join(fields))
        return "".join(out)

    def _today_pf(self, account):
        if account != ACCOUNTS[0][1]:
            return ""
        today = self._today()
        rows = [
            # stock, type, side, shares, price, net, cost, profit, ratio
            ("2330", "現股", "賣", 1000, "580", 578500, 550785, 27715),
            ("2317", "現股互抵", "賣", 2000, "105", 209000, 200000, 9000),
            ("2303", "現股互抵", "買", 1000, "48.2", 48000, 48300, -300),
            ("9105", "現股", "賣", 1000, "12.5", 12400, 0, 12400),  # a zero cost
        ]
        for i, sid in enumerate(sorted(s for s in self.stocks if s not in SPECIAL)[:20]):
            close = float(self.stocks[sid]["yClose"])
            net = int(round(close * 1000 * 0.995))
            cost = int(round(close * 1000 * 0.95))
            rows.append((sid, "現股", "賣", 1000, price_text(close), net, cost, net - cost))
        out = []
        for n, (sid, kind, side, shares, price, net, cost, profit) in enumerate(rows):
            ratio = "%.2f" % (profit * 100.0 / abs(cost)) if cost else ""
            fields = ["X", sid, self.stocks[sid]["stock_name"], today, kind, side, str(shares), price, str(net),
                      str(cost), "0", str(profit), ratio, "P%04d" % (n + 1)]
            out.append("<l>%s</l>" % ",".join(fields))
        return "".join(out)

    def _pay_rows(self, account):
        """(type, side, stock, shares, price, amount, net text, item) of today's trades."""
        if account != ACCOUNTS[0][1]:
            return []
        rows = []
        for kind, sid, yq, *_rest in self.holdings.get(account, []):
            if yq <= 0 or kind == "ms":
                continue
            st = self.stocks[sid]
            close = float(st["yClose"])
            unit = int(st["trade_unit"])
            amount = int(round(close * yq))
            fee = int(amount * 0.001425)
            tax = int(amount * 0.003)
            rows.append(("現股" if kind == "cd" else "融資", "S", sid, yq, close, amount, str(amount - fee - tax),
                         "零股" if yq < unit else "整股"))
        # A block sale that takes the day's net past 2^31.
        rows.append(("現股", "S", "2330", 2500000, 580.0, 1450000000, "1443772500", "整股"))
        # Amounts with decimals (a fee shared out over partial fills).
        rows.append(("現股", "B", "2303", 1000, 48.2, 48200, "-48268.5", "整股"))
        rows.append(("現股", "B", "2409", 500, 16.85, 8425, "-8437.25", "零股"))
        # Day trades: listed by the service, left to the day-trade grid.
        rows.append(("現沖", "B", "2603", 1000, 150.0, 150000, "-150213", "整股"))
        rows.append(("資券沖", "S", "2609", 1000, 61.0, 61000, "60810", "整股"))
        return rows

    def _pay_nag(self, account):
        out = []
        today = self._today()
        for n, (kind, side, sid, shares, price, amount, net, item) in enumerate(self._pay_rows(account)):
            st = self.stocks[sid]
            loan = str(amount * 6 // 10) if kind == "融資" else "0"
            self_part = str(amount - amount * 6 // 10) if kind == "融資" else "0"
            fields = ["X", today, kind, side, sid, st["stock_name"], str(shares), price_text(price), str(amount),
                      str(int(amount * 0.001425)), str(int(amount * 0.003)) if side == "S" else "0", loan,
                      self_part, "0", "0", "0", "0", "0", net, st["yClose"], "0", "N%05d" % (n + 1), "0", "0", item,
                      "W", "0", "0", "A%d" % n if "沖" in kind else "", "1000" if "沖" in kind else "0"]
            out.append("<l>%s</l>" % ",".join(fields))
        return "".join(out)

    def _pay_pairs(self, account):
        if account != ACCOUNTS[0][1]:
            return []
        today = self._today()
        return [
            (today, "2603", 1000, "150", "155", "213", "220", "465", "0", 4102, "A1", "B2", "現沖"),
            (today, "2330", 2000, "580", "585", "1653", "1667", "3510", "0", 3170, "A3", "B4", "現沖"),
            (today, "2609", 1000, "60", "61", "85", "86", "183", "0", 646, "A5", "B6", "資券沖"),
            (today, "2317", 1000, "105.5", "104", "150", "148", "312", "0", -2110, "A7", "B8", "資券沖"),
        ]

    def _pay_ag(self, account):
        out = []
        for day, sid, q, bp, sp, bf, sf, tax, fee, profit, a, b, kind in self._pay_pairs(account):
            fields = [day, "X", sid, self.stocks[sid]["stock_name"], str(q), bp, sp, bf, sf, tax, fee, str(profit),
                      a, b, kind]
            out.append("<l>%s</l>" % ",".join(fields))
        return "".join(out)

    def _mt_rows(self, account):
        """(date, kind, side, stock, shares, price, amount, loan, self, deposit, guarantee, value) of the
        margin positions."""
        today = self._today()
        rows = []
        first_mb = True
        for n, (kind, sid, yq, *_rest) in enumerate(self.holdings.get(account, [])):
            if kind not in ("mb", "ms") or yq <= 0:
                continue
            st = self.stocks[sid]
            close = float(st["yClose"])
            price = round(close * 0.97, 2)
            amount = int(round(price * yq))
            value = int(round(close * yq))
            day = today if n % 4 == 0 else "2024/05/03"
            if kind == "mb":
                loan = amount * 6 // 10
                if first_mb and sid != "2330":
                    loan, first_mb = 0, False  # bought without a loan
                rows.append((day, "融資", "買", sid, yq, price, amount, loan, amount - loan, 0, 0, value))
            else:
                deposit = amount * 9 // 10
                rows.append((day, "融券", "賣", sid, yq, price, amount, 0, 0, deposit, amount, value))
        return rows

    def _mt_det(self, account):
        out = []
        for n, (day, kind, side, sid, q, price, amount, loan, own, dep, guar, value) in \
                enumerate(self._mt_rows(account)):
            st = self.stocks[sid]
            if kind == "融資":
                ratio = "%.2f" % (value * 100.0 / loan) if loan else "0"
                fields = [day, "X", kind, side, sid, st["stock_name"], str(q), price_text(price), st["yClose"],
                          str(amount), str(loan), str(own), "0", "0", ratio, "M%04d" % (n + 1), "M1"]
            else:
                ratio = "%.2f" % ((dep + guar) * 100.0 / value) if value else "0"
                fields = [day, "X", kind, side, sid, st["stock_name"], str(q), price_text(price), st["yClose"],
                          str(amount), "0", "0", str(dep), str(guar), ratio, "S%04d" % (n + 1), "X", "N7"]
            out.append("<l>%s</l>" % ",".join(fields))
        return "".join(out)

    def _mt_sum(self, account):
        rows = self._mt_rows(account)
        if not rows:
            return ""
        q = sum(r[4] for r in rows)
        amount = sum(r[6] for r in rows)
        loan = sum(r[7] for r in rows)
        own = sum(r[8] for r in rows)
        dep = sum(r[9] for r in rows)
        guar = sum(r[10] for r in rows)
        mb_value = sum(r[11] for r in rows if r[1] == "融資")
        ms_value = sum(r[11] for r in rows if r[1] == "融券")
        maintain = "125.40" if account == ACCOUNTS[0][1] else \
            "%.2f" % ((mb_value + dep + guar) * 100.0 / (loan + ms_value)) if loan + ms_value else "0"
        fields = ["X", "合併", "999999", "合計", str(q), "0", "0", str(amount), str(loan), str(own), str(dep),
                  str(guar), maintain, str(mb_value), str(ms_value), "5000000", "3000000", "1", "2"]
        return "<l>%s</l>" % ",".join(fields)

    def mt_cal(self, account, target):
        """(current ratio, margin to pay, short to pay or None) of the margin-call trial at the target
        ratio (percent): what lifts (margin value + deposits + guarantees) to target x (loans + short
        value), shared between the loans and the short value in their proportion, each rounded up to
        a dollar. None for an account without margin positions."""
        rows = self._mt_rows(account)
        if not rows:
            return None
        loan = sum(r[7] for r in rows)
        mb_value = sum(r[11] for r in rows if r[1] == "融資")
        ms_value = sum(r[11] for r in rows if r[1] == "融券")
        held = mb_value + sum(r[9] for r in rows) + sum(r[10] for r in rows)
        owed = loan + ms_value
        ratio = self._mt_sum(account)[4:-4].split(",")[12]
        need = decimal.Decimal(target) * owed / 100 - held if owed else decimal.Decimal(0)
        need = max(decimal.Decimal(0), need)
        mb = int((need * loan / owed).to_integral_value(rounding=decimal.ROUND_CEILING)) if owed else 0
        if not ms_value:
            return ratio, mb, None
        ms = int((need - need * loan / owed).to_integral_value(rounding=decimal.ROUND_CEILING))
        return ratio, mb, ms

    def _mt_cal_line(self, account, target):
        cal = self.mt_cal(account, target)
        if cal is None:
            return ""
        ratio, mb, ms = cal
        # An account without a short position answers four fields.
        fields = [ACCOUNTS[0][0], account, ratio, str(mb)] + ([] if ms is None else [str(ms)])
        return "<l>%s</l>" % ",".join(fields)

    def settlement_rows(self, code, account, stock="", fields=()):
        """The answer rows of a settlement service; None for a code the book does not answer."""
        if code == "pbms5003":
            try:
                target = decimal.Decimal(fields[3]) if len(fields) > 3 else None
            except decimal.InvalidOperation:
                target = None
            return self._mt_cal_line(account, target) if target is not None else ""
        if code == "pbms2001":
            return self._rst_sum(account)
        if code == "pbms2002":
            return self._rst_det(account, stock)
        if code == "pbms2004":
            return self._today_pf(account)
        if code == "pbms1003":
            return self._pay_nag(account)
        if code == "pbms4001":
            return self._pay_ag(account)
        if code == "pbms5002":
            return self._mt_det(account)
        if code == "pbms5001":
            return self._mt_sum(account)
        return None

    def settlement_totals(self):
        """The sums of the main account's settlement answers."""
        main = ACCOUNTS[0][1]
        pos = self._positions(main)
        nag = [r for r in self._pay_rows(main) if "沖" not in r[0]]
        net = sum(decimal.Decimal(r[6]) for r in nag).quantize(decimal.Decimal(1), rounding=decimal.ROUND_HALF_UP)
        pf = [f.split(",") for f in self._today_pf(main)[3:-4].split("</l><l>")]
        mt = self._mt_rows(main)
        return {
            "rst_keys": [p[1] + {"現股": "現", "融資": "資", "融券": "券"}[p[0]] for p in pos],
            "rst_rows": len(pos), "rst_cost": sum(p[4] for p in pos), "rst_value": sum(p[5] for p in pos),
            "rst_profit": sum(p[6] for p in pos),
            "rst_rows_2330": {a: sum(1 for p in self._positions(a) if p[1] == "2330") for _b, a, _n in ACCOUNTS},
            "nag_rows": len(nag), "nag_net": int(net),
            "ag_rows": len(self._pay_pairs(main)), "ag_profit": sum(r[9] for r in self._pay_pairs(main)),
            "pf_rows": len(pf), "pf_net": sum(int(f[8]) for f in pf), "pf_cost": sum(int(f[9]) for f in pf),
            "pf_profit": sum(int(f[11]) for f in pf),
            "mt_rows": len(mt), "mt_loanless": sum(1 for r in mt if r[1] == "融資" and r[7] == 0),
            # The margin-call trial at 180 of each account with margin positions.
            "mt_cal_180": {a: list(self.mt_cal(a, decimal.Decimal(180)))
                           for _b, a, _n in ACCOUNTS if self.mt_cal(a, decimal.Decimal(180))},
        }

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
            "settlement": self.settlement_totals(),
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
