"""The demo account's answers of the account-query service (account_bc.py
with the page arg "demo": true), dated from the day the request is made on
(its reqdate: the demo's market trades every day, so that day is its
trading day T).

    rows(code, fields, reqdate) -> the "<l>...</l>" rows, or None when the
    code is not one of these services (the fixtures answer it then).

Before today the account 9A01-1234567 holds 2330 in cash (1,000 shares
bought on T-20) and on margin (1,000 on T-12), 2317 in cash (500 shares, an
odd lot bought on T-2) and short (2,000 sold on T-6); earlier sales gave a
realised profit on T-40, T-60 and T-110.

Today's trades are the fills of the reply peer's day book: the book file
the reply peer keeps while the demo runs (the page arg "book", else the
environment's VANTORIA_PEER_BOOK), or, before it exists, the start-of-day
orders of reply/demo_day.json (2330 bought at 500 and at 502, sold at 505).
They are replayed over the holdings in the order they were made: a cash
sale pairs first with today's cash buys of the stock (a day trade, 現沖,
realised as 現股互抵), then sells the oldest cash lot held (realised as
現股); a margin sale (資) repays the oldest margin lots, a short cover (券
buy) the oldest short lots; today's other buys, margin buys and short
sales are new lots. So every service below follows the trades made in the
demo.

Services: pbms3001 (the inventory: yesterday's quantity, today's ordered
and traded quantities and what is held now, per stock and kind), pbms1003
(today's settlement estimate: its legs; the day trades' legs come too,
which the terminal leaves to pbms4001), pbms4001 (the day trades), pbms1004
(the statement, by the request's date range), pbms2004 (the realised
profits, by the request's date range), pbms2005 (the fills of one realised
trade: date and stock), pbms3002 and pbms3003 (the margin and short lots
held), pbms2001 and pbms2002 (the unrealised profits of the holdings, by
stock and kind and lot by lot, at the demo's price levels), pbms5001 and
pbms5002 (the maintenance ratios of the margin and short positions and of
the account).
"""

import datetime
import json
import os
import re

BRANCH, ACCOUNT = "9A01", "1234567"
HERE = os.path.dirname(os.path.abspath(__file__))
START_OF_DAY = os.path.join(HERE, "..", "..", "reply", "demo_day.json")
BASIC_DATA = os.path.join(HERE, "..", "fixtures", "tables", "demo", "get_t30.txt")
FEE, TAX, DAY_TAX = 0.001425, 0.003, 0.0015
KINDS = {"現": "現股", "資": "融資", "券": "融券"}
MARKETS = {"S": "上市", "O": "上櫃"}


def _basic_data():
    """id -> (name, market word, reference price) of the demo's basic data."""
    out = {}
    try:
        with open(BASIC_DATA, encoding="utf-8") as f:
            for line in f:
                if line.startswith("#") or not line.strip():
                    continue
                cols = line.rstrip("\r\n").split(",")
                if len(cols) > 3:
                    try:
                        ref = float(cols[3])
                    except ValueError:
                        ref = 0.0
                    out[cols[0]] = (cols[1], MARKETS.get(cols[2], "興櫃"), ref)
    except OSError:
        pass
    return out


BASIC = _basic_data()
NAMES = {sid: b[0] for sid, b in BASIC.items()}
NAMES.update({"2330": "台積電", "2317": "鴻海", "6488": "環球晶"})


def trading_day(reqdate):
    try:
        return datetime.datetime.strptime(reqdate, "%Y%m%d").date()
    except ValueError:
        return datetime.date.today()


def day_text(day, back=0, sep="/"):
    return (day - datetime.timedelta(days=back)).strftime("%Y" + sep + "%m" + sep + "%d")


def fee(amount):
    return max(20, int(amount * FEE))


# The account's trades before today: days back from T, kind, side, stock,
# shares, price, order number. The statement lists them; their legs make
# the fills.
TRADES = [
    (130, "現股", "B", "6488", 1000, 585.0, "H0001"),
    (110, "現股", "S", "6488", 1000, 612.0, "H0002"),
    (90, "現股", "B", "2330", 1000, 470.0, "H0003"),
    (75, "融資", "B", "2317", 2000, 96.0, "H0004"),
    (60, "融資", "S", "2317", 2000, 103.5, "H0005"),
    (40, "現股", "S", "2330", 1000, 492.0, "H0006"),
    (20, "現股", "B", "2330", 1000, 496.0, "H0007"),
    (12, "融資", "B", "2330", 1000, 498.0, "H0008"),
    (6, "融券", "S", "2317", 2000, 101.5, "H0009"),
    (2, "現股", "B", "2317", 500, 99.8, "H0010"),
]
# The lots held before today (indexes into TRADES), oldest first within a
# stock and kind.
HELD = [6, 7, 9, 8]

# The realised trades before today: days back, the sale (or cover) and the
# buy it closes, and the kind the service names it by.
REALISED = [(110, TRADES[1], TRADES[0], "現股"), (60, TRADES[4], TRADES[3], "融資"),
            (40, TRADES[5], TRADES[2], "現股")]


def _part(trade, shares, kind=None):
    """The trade with only these shares (and another kind)."""
    back, k, side, sid, _, price, tid = trade
    return back, kind or k, side, sid, shares, price, tid


def _load_book(path):
    if not path:
        return None
    try:
        with open(path, encoding="utf-8") as f:
            orders = json.load(f)
    except (OSError, ValueError):
        return None
    return orders if isinstance(orders, list) else None


def day_book(path=None):
    """The reply peer's orders of the day, as its book file has them now."""
    for candidate in (path, os.environ.get("VANTORIA_PEER_BOOK"), START_OF_DAY):
        orders = _load_book(candidate)
        if orders is not None:
            return orders
    return []


def _mine(order):
    account = str(order.get("account", ""))
    return account[11:15] == BRANCH and account[15:21] + account[10:11] == ACCOUNT


def _lots(value):
    try:
        return max(0, int(value))
    except (TypeError, ValueError):
        return 0


def todays_orders(orders):
    """The account's orders of the day: (stock, kind, side, shares ordered)."""
    out = []
    for o in orders:
        if not isinstance(o, dict) or not _mine(o) or o.get("kind") not in KINDS:
            continue
        out.append((str(o.get("stock", "")), KINDS[o["kind"]], "B" if o.get("side") == "B" else "S",
                    (_lots(o.get("lots")) - _lots(o.get("deleted"))) * 1000))
    return out


def todays_fills(orders):
    """The account's fills of the day in the order they were made, each a
    trade (days back 0)."""
    fills = []
    for o in orders:
        if not isinstance(o, dict) or not _mine(o) or o.get("kind") not in KINDS:
            continue
        for f in o.get("fills") or []:
            try:
                price = float(f["price"])
            except (KeyError, TypeError, ValueError):
                continue
            shares = _lots(f.get("lots")) * 1000
            if shares <= 0:
                continue
            trade = (0, KINDS[o["kind"]], "B" if o.get("side") == "B" else "S", str(o.get("stock", "")), shares,
                     price, str(o.get("number", "")))
            fills.append(((str(f.get("time", "")), str(f.get("serial", ""))), trade))
    fills.sort(key=lambda x: x[0])
    return [t for _, t in fills]


class Day:
    """Today's fills replayed over the holdings: the statement's legs, the
    day trades, the realised trades and the lots held now."""

    def __init__(self, orders):
        self.orders = todays_orders(orders)
        self.fills = todays_fills(orders)
        self.lots = [[TRADES[i], TRADES[i][4]] for i in HELD]  # [trade, shares left]
        self.realised = list(REALISED)
        self.pairs = []  # (buy part, sell part)
        day_traded = [0] * len(self.fills)
        open_buys, open_sells = {}, {}
        for n, trade in enumerate(self.fills):
            _, kind, side, sid, shares, _, _ = trade
            if kind == "現股":
                mine, other = (open_buys, open_sells) if side == "B" else (open_sells, open_buys)
                left = self._pair(n, trade, other.setdefault(sid, []), day_traded)
                if side == "S" and left:
                    left = self._close(trade, left, "現股", "現股")
                if left:
                    mine.setdefault(sid, []).append([n, left])
            elif (kind, side) in (("融資", "S"), ("融券", "B")):
                left = self._close(trade, shares, kind, kind)
                if left:
                    self.lots.append([trade, left])
            else:
                self.lots.append([trade, shares])
        for sid, buys in open_buys.items():
            for n, left in buys:
                self.lots.append([_part(self.fills[n], left), left])
        self.legs = []
        for n, trade in enumerate(self.fills):
            if day_traded[n]:
                self.legs.append(_part(trade, day_traded[n], "現沖"))
            if trade[4] - day_traded[n]:
                self.legs.append(_part(trade, trade[4] - day_traded[n]))

    def _pair(self, n, trade, waiting, day_traded):
        """Pairs a cash fill with today's opposite cash fills still open
        (oldest first); answers the shares left over."""
        left = trade[4]
        while left and waiting:
            m, open_left = waiting[0]
            k = min(left, open_left)
            buy, sell = (self.fills[m], trade) if trade[2] == "S" else (trade, self.fills[m])
            self.pairs.append((_part(buy, k, "現沖"), _part(sell, k, "現沖")))
            self.realised.append((0, _part(sell, k, "現沖"), _part(buy, k, "現沖"), "現股互抵"))
            day_traded[n] += k
            day_traded[m] += k
            left -= k
            waiting[0][1] -= k
            if not waiting[0][1]:
                waiting.pop(0)
        return left

    def _close(self, trade, shares, lot_kind, realised_kind):
        """Closes the oldest lots of the stock and kind; answers the shares
        that found no lot."""
        left = shares
        for lot in self.lots:
            held, held_left = lot
            if not left or held[1] != lot_kind or held[3] != trade[3] or not held_left:
                continue
            k = min(left, held_left)
            closing = _part(trade, k)
            opened = _part(held, k)
            # A sale names its buy; a cover names the short sale it closes.
            sale, bought = (opened, closing) if lot_kind == "融券" else (closing, opened)
            self.realised.append((0, sale, bought, realised_kind))
            lot[1] -= k
            left -= k
        self.lots = [lot for lot in self.lots if lot[1]]
        return left

    def held(self):
        """The lots held now, each cut to the shares left."""
        return [_part(trade, left) for trade, left in self.lots]

    def pair_profit(self, sell_leg):
        return sum(day_trade_profit(b, s) for b, s in self.pairs if s[6] == sell_leg[6])


# What the margin sales repaid: the price of the margin buy each closed.
MARGIN_BOUGHT_AT = {"H0005": 96.0}


def amounts(kind, side, shares, price, bought_at=None):
    """The amount, fee, tax and net payment (negative: paid) of one leg."""
    amount = int(round(shares * price))
    tax = 0 if side == "B" else int(amount * (DAY_TAX if "沖" in kind else TAX))
    f = fee(amount)
    if kind == "融資" and side == "B":
        # The margin loan (60 % by the thousand) pays the rest.
        loan = amount * 6 // 10 // 1000 * 1000
        return amount, f, tax, -(amount - loan + f), loan
    if kind == "融資" and side == "S":
        loan = int(round(shares * (bought_at or price))) * 6 // 10 // 1000 * 1000
        return amount, f, tax, amount - f - tax - loan, loan
    if kind == "融券":
        # A short sale pays its deposit (90 %) and keeps the proceeds.
        return amount, f, tax, -(amount * 9 // 10), 0
    return amount, f, tax, (-(amount + f) if side == "B" else amount - f - tax), 0


def leg_amounts(trade, bought_at=None):
    return amounts(trade[1], trade[2], trade[4], trade[5], bought_at)


def bill_line(day, trade, bought_at=None, pair_profit=0):
    """One statement line (31 fields)."""
    back, kind, side, sid, shares, price, tid = trade
    amount, f, tax, net, loan = amounts(kind, side, shares, price, bought_at)
    fields = ["X", day_text(day, back), kind, side, sid, NAMES.get(sid, sid), str(shares), "%.2f" % price, str(amount),
              str(f), str(tax)] + ["0"] * 20
    if kind == "融資" and side == "B":
        fields[11], fields[12], fields[13] = str(loan), str(amount - loan), "0"
    if kind == "融券":
        fields[14], fields[15], fields[16] = str(amount - f - tax), str(amount * 9 // 10), str(int(amount * 0.0008))
    fields[18] = str(net)
    fields[21] = tid
    fields[24] = "整股" if shares >= 1000 else "零股"
    if kind == "現沖" and side == "S":
        fields[30] = str(pair_profit)
    return "<l>%s</l>" % ",".join(fields)


def day_trade_profit(buy, sell):
    """What a day trade's two legs' payments leave."""
    return leg_amounts(sell)[3] + leg_amounts(buy)[3]


def realised_line(day, entry):
    back, s, b, kind = entry
    sold = leg_amounts(s)
    paid = leg_amounts(b)
    net = sold[0] - sold[1] - sold[2]
    cost = b[4] * b[5] + paid[1]
    profit = int(round(net - cost))
    return "<l>X,%s,%s,%s,%s,賣,%d,%.2f,%d,%d,0,%d,%.2f,%s</l>" % (
        s[3], NAMES.get(s[3], s[3]), day_text(day, back), kind, s[4], s[5], net, cost, profit, profit * 100.0 / cost,
        s[6])


def fill_line(day, trade, realised_kind):
    """One fill behind a realised trade, of the kind the realised line
    names (the terminal lists the fills of that kind only)."""
    back, kind, side, sid, shares, price, tid = trade
    amount, f, tax, _, _ = amounts(kind, side, shares, price)
    net = -(amount + f) if side == "B" else amount - f - tax
    return "<l>X,%s,%s,%s,%s,%s,%d,%.2f,%d,%d,%d,0,0,%d,%s,0,0,0,0</l>" % (
        sid, NAMES.get(sid, sid), day_text(day, back), realised_kind, side, shares, price, amount, f, tax, net, tid)


# The market prices the unrealised profits and the maintenance ratios are
# figured at (the levels the demo's live trades go on around); other stocks
# at their reference price.
PRICES = {"2330": 503.0, "2317": 100.5}


def price_of(sid):
    return PRICES.get(sid) or BASIC.get(sid, ("", "", 0.0))[2] or 1.0


def lot_figures(trade):
    """A lot's cost, its value at the market price and the profit."""
    _, kind, side, sid, shares, price, _ = trade
    amount, f, tax, _, loan = amounts(kind, side, shares, price)
    market = int(round(shares * price_of(sid)))
    if kind == "融券":
        deposit = amount * 9 // 10
        profit = (amount - f - tax) - (market + fee(market))
        return deposit, deposit + profit, profit
    cost = amount - loan + f
    value = market - fee(market) - int(market * TAX) - loan
    return cost, value, value - cost


def ratio(profit, cost):
    return "%.2f" % (profit * 100.0 / cost) if cost else "0"


def unrealised_lots(day, lots):
    out = []
    for trade in lots:
        back, kind, side, sid, shares, price, tid = trade
        cost, value, profit = lot_figures(trade)
        out.append("<l>X,%s,%s,%s,%s,%s,%s,%d,%.2f,0,%d,%.2f,0,%d,%d,%s,0,%d</l>" % (
            day_text(day, back), tid, sid, NAMES.get(sid, sid), kind, side, shares, price, cost, price_of(sid), value,
            profit, ratio(profit, cost), fee(int(round(shares * price)))))
    return "".join(out)


def unrealised_sums(lots):
    """One line a stock and kind, its lots added."""
    sums = {}
    for trade in lots:
        _, kind, _, sid, shares, price, _ = trade
        cost, value, profit = lot_figures(trade)
        s = sums.setdefault((sid, kind), [0, 0.0, 0, 0, 0])
        s[0] += shares
        s[1] += shares * price
        s[2] += cost
        s[3] += value
        s[4] += profit
    return "".join("<l>X,%s,%s,%s,%d,%.2f,0,%d,0,0,0,0,0,0,0,%.2f,0,%d,%d,%s,0,0,0</l>" % (
        sid, NAMES.get(sid, sid), kind, shares, total / shares, cost, price_of(sid), value, profit, ratio(profit, cost))
        for (sid, kind), (shares, total, cost, value, profit) in sums.items())


def maintenance(day, lots):
    """The margin and short positions with their maintenance ratios, and
    the account's combined line."""
    positions = []
    shares_all = value_all = loan_all = own_all = proceeds_all = deposit_all = short_value = 0
    m_value_all = 0
    for back, kind, _, sid, shares, price, tid in lots:
        value = int(round(shares * price_of(sid)))
        if kind == "融資":
            amount, _, _, _, loan = amounts("融資", "B", shares, price)
            positions.append("<l>%s,X,融資,買,%s,%s,%d,%.2f,%.2f,%d,%d,%d,0,0,%.2f,%s,0</l>" % (
                day_text(day, back), sid, NAMES.get(sid, sid), shares, price, price_of(sid), amount, loan,
                amount - loan, value * 100.0 / loan if loan else 0.0, tid))
            loan_all += loan
            own_all += amount - loan
            m_value_all += value
        elif kind == "融券":
            amount, f, tax, _, _ = amounts("融券", "S", shares, price)
            deposit, proceeds = amount * 9 // 10, amount - f - tax
            positions.append("<l>%s,X,融券,賣,%s,%s,%d,%.2f,%.2f,%d,0,0,%d,%d,%.2f,%s,0</l>" % (
                day_text(day, back), sid, NAMES.get(sid, sid), shares, price, price_of(sid), amount, proceeds,
                deposit, (deposit + proceeds) * 100.0 / value, tid))
            proceeds_all += proceeds
            deposit_all += deposit
            short_value += value
        else:
            continue
        shares_all += shares
        value_all += value
    owed = loan_all + short_value
    combined = (m_value_all + deposit_all + proceeds_all) * 100.0 / owed if owed else 0.0
    total = "<l>X,合併,999999,合計,%d,0,0,%d,%d,%d,%d,%d,%.2f,%d,%d,1,1,0,0</l>" % (
        shares_all, value_all, loan_all, own_all, proceeds_all, deposit_all, combined, loan_all, short_value)
    return positions, total


def inventory(today, lots_before, lots_now):
    """The inventory lines (17 fields): per stock and kind, the quantity
    held before today, today's ordered and traded quantities and what is
    held now."""
    lines = {}

    def line(sid, kind):
        return lines.setdefault((sid, kind), {"y": 0, "B_o": 0, "B_t": 0, "S_o": 0, "S_t": 0, "now": 0})

    for trade in lots_before:
        line(trade[3], trade[1])["y"] += trade[4]
    for sid, kind, side, shares in today.orders:
        line(sid, kind)[side + "_o"] += shares
    for trade in today.fills:
        line(trade[3], trade[1])[trade[2] + "_t"] += trade[4]
    for trade in lots_now:
        line(trade[3], trade[1] if trade[1] != "現沖" else "現股")["now"] += trade[4]
    out = []
    for (sid, kind), q in lines.items():
        # A stock only ordered today, neither held nor traded, has no line.
        if not (q["y"] or q["B_t"] or q["S_t"] or q["now"]):
            continue
        name, market, ref = BASIC.get(sid, (NAMES.get(sid, sid), "上市", 0.0))
        out.append("<l>%s,%s,%s,%s,%d,%d,%d,%d,%d,0,0,%.2f,0,0,0,%d,%d</l>" % (
            market, kind, sid, NAMES.get(sid, name), q["y"], q["B_o"], q["B_t"], q["S_o"], q["S_t"], ref, q["now"],
            q["now"]))
    return "".join(out)


def in_range(date, start, end):
    return (not start or start <= date) and (not end or date <= end)


def quota_of_the_day(rows, reqdate):
    """The margin quota rows (pbms6001) dated the request's trading day: the
    demo's quota is today's, whatever day the fixture was written."""
    out = []
    for row in re.findall(r"<l>(.*?)</l>", rows, re.S):
        f = row.split(",")
        if len(f) > 17:
            f[17] = day_text(trading_day(reqdate), 0, "")
        out.append("<l>%s</l>" % ",".join(f))
    return "".join(out)


def rows(code, fields, reqdate, book=None):
    account = fields[1] if len(fields) > 1 else ""
    day = trading_day(reqdate)
    if account != ACCOUNT:
        return None
    start = fields[2] if len(fields) > 2 else ""
    end = fields[3] if len(fields) > 3 else ""
    today = Day(day_book(book))
    lots = today.held()
    bought_at = dict(MARGIN_BOUGHT_AT)
    for _, sale, bought, kind in today.realised:
        if kind == "融資" and sale[0] == 0:
            bought_at.setdefault(sale[6], bought[5])

    def bill(trade):
        return bill_line(day, trade, bought_at.get(trade[6]), today.pair_profit(trade))

    if code == "pbms3001":
        return inventory(today, [TRADES[i] for i in HELD], lots)
    if code == "pbms1003":
        # The settlement estimate of today's trades (30 fields): the day
        # trade's legs come too, which the terminal leaves to pbms4001.
        out = []
        for trade in today.legs:
            line = bill(trade)[3:-4].split(",")[:30]
            line[19] = "%.2f" % trade[5]
            out.append("<l>%s</l>" % ",".join(line))
        return "".join(out)
    if code == "pbms4001":
        out = []
        for buy, sell in today.pairs:
            b, s = leg_amounts(buy), leg_amounts(sell)
            out.append("<l>%s,X,%s,%s,%d,%.0f,%.0f,%d,%d,%d,0,%d,%s,%s,現沖</l>" % (
                day_text(day), buy[3], NAMES.get(buy[3], buy[3]), buy[4], buy[5], sell[5], b[1], s[1], s[2],
                day_trade_profit(buy, sell), buy[6], sell[6]))
        return "".join(out)
    if code == "pbms1004":
        return "".join(bill(t) for t in TRADES + today.legs if in_range(day_text(day, t[0]), start, end))
    if code == "pbms2004":
        return "".join(realised_line(day, r) for r in today.realised if in_range(day_text(day, r[0]), start, end))
    if code == "pbms2005":
        date, sid = start, end
        out = []
        for back, sale, bought, kind in today.realised:
            if day_text(day, back) == date and sale[3] == sid:
                out += [fill_line(day, bought, kind), fill_line(day, sale, kind)]
        return "".join(out)
    if code == "pbms2001":
        return unrealised_sums(lots)
    if code == "pbms2002":
        return unrealised_lots(day, lots)
    if code == "pbms5002":
        return "".join(maintenance(day, lots)[0])
    if code == "pbms5001":
        return maintenance(day, lots)[1]
    if code == "pbms3002":
        out = []
        for back, kind, _, sid, shares, price, tid in lots:
            if kind != "融資":
                continue
            loan = amounts("融資", "B", shares, price)[4]
            out.append("<l>%s,X,%s,Y,%s,%s,%.2f,%d,%d,%d,%d,%d,%d,0,%.2f</l>" % (
                day_text(day, back, ""), tid, sid, NAMES.get(sid, sid), price, shares, shares, loan, loan,
                int(price_of(sid) * shares * 100 // loan) if loan else 0, int(loan * 0.065 * back / 365),
                price_of(sid)))
        return "".join(out)
    if code == "pbms3003":
        out = []
        for back, kind, _, sid, shares, price, tid in lots:
            if kind != "融券":
                continue
            amount, f, tax, _, _ = amounts("融券", "S", shares, price)
            deposit, proceeds = amount * 9 // 10, amount - f - tax
            out.append("<l>%s,X,%s,Y,%s,%s,%.2f,%d,%d,%d,%d,%d,%d,0,0,%d,%d,%d,%.2f</l>" % (
                day_text(day, back, ""), tid, sid, NAMES.get(sid, sid), price, shares, shares, deposit, deposit,
                proceeds, proceeds, int((deposit + proceeds) * 100 // (shares * price_of(sid))),
                int(amount * 0.0008), 0, price_of(sid)))
        return "".join(out)
    return None
