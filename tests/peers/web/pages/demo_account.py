"""The demo account's answers of the account-query service (account_bc.py
with the page arg "demo": true), dated from the day the request is made on
(its reqdate: the demo's market trades every day, so that day is its
trading day T).

    rows(code, fields, reqdate) -> the "<l>...</l>" rows, or None when the
    code is not one of these services (the fixtures answer it then).

The account 9A01-1234567 holds what the demo's inventory (pbms3001 of
demo_pages.json) shows: 2330 in cash (1,000 shares bought on T-20, 1,000
today) and on margin (1,000 on T-12), 2317 in cash (500 shares, an odd lot
bought on T-2) and short (2,000 sold on T-6). Today's trades are the reply
peer's day book's (reply/demo_day.json): 2330 bought at 500 and at 502,
sold at 505, the sale and the buy at 500 a day trade. Earlier sales give a
realised profit on T-40, T-60 and T-110.

Services: pbms1003 (today's settlement estimate: the buy at 502; the day
trade's legs come too, which the terminal leaves to pbms4001), pbms4001 (the day trade), pbms1004
(the statement, by the request's date range), pbms2004 (the realised
profits, by the request's date range), pbms2005 (the fills of one realised
trade: date and stock), pbms3002 and pbms3003 (the margin and short lots
behind the inventory's margin and short lines), pbms2001 and pbms2002 (the
unrealised profits of the holdings, by stock and kind and lot by lot, at
the demo's price levels), pbms5001 and pbms5002 (the maintenance ratios of
the margin and short positions and of the account).
"""

import datetime

ACCOUNT = "1234567"
NAMES = {"2330": "台積電", "2317": "鴻海", "6488": "環球晶"}
FEE, TAX, DAY_TAX = 0.001425, 0.003, 0.0015


def trading_day(reqdate):
    try:
        return datetime.datetime.strptime(reqdate, "%Y%m%d").date()
    except ValueError:
        return datetime.date.today()


def day_text(day, back=0, sep="/"):
    return (day - datetime.timedelta(days=back)).strftime("%Y" + sep + "%m" + sep + "%d")


def fee(amount):
    return max(20, int(amount * FEE))


# The account's trades: days back from T, kind, side, stock, shares, price,
# order number. The statement lists them; their legs make the fills.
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
    # Today's, as the reply peer's day book (reply/demo_day.json) has them:
    # the buy at 500 and the sale at 505 pair as the day trade.
    (0, "現沖", "B", "2330", 1000, 500.0, "A0001"),
    (0, "現股", "B", "2330", 1000, 502.0, "A0004"),
    (0, "現沖", "S", "2330", 1000, 505.0, "A0005"),
]
MARGIN_LOT, SHORT_LOT, DAY_BUY, DAY_SELL = 7, 8, 10, 12

# The realised trades: days back, the sale (or cover) and the buy it closes
# (indexes into TRADES), and the kind the service names it by.
REALISED = [(110, 1, 0, "現股"), (60, 4, 3, "融資"), (40, 5, 2, "現股"), (0, DAY_SELL, DAY_BUY, "現股互抵")]


def amounts(kind, side, shares, price):
    """The amount, fee, tax and net payment (negative: paid) of one leg."""
    amount = int(round(shares * price))
    tax = 0 if side == "B" else int(amount * (DAY_TAX if "沖" in kind else TAX))
    f = fee(amount)
    if kind == "融資" and side == "B":
        # The margin loan (60 % by the thousand) pays the rest.
        loan = amount * 6 // 10 // 1000 * 1000
        return amount, f, tax, -(amount - loan + f), loan
    if kind == "融資" and side == "S":
        loan = int(round(shares * 96.0)) * 6 // 10 // 1000 * 1000
        return amount, f, tax, amount - f - tax - loan, loan
    if kind == "融券":
        # A short sale pays its deposit (90 %) and keeps the proceeds.
        return amount, f, tax, -(amount * 9 // 10), 0
    return amount, f, tax, (-(amount + f) if side == "B" else amount - f - tax), 0


def bill_line(day, trade):
    """One statement line (31 fields)."""
    back, kind, side, sid, shares, price, tid = trade
    amount, f, tax, net, loan = amounts(kind, side, shares, price)
    fields = ["X", day_text(day, back), kind, side, sid, NAMES[sid], str(shares), "%.2f" % price, str(amount), str(f),
              str(tax)] + ["0"] * 20
    if kind == "融資" and side == "B":
        fields[11], fields[12], fields[13] = str(loan), str(amount - loan), "0"
    if kind == "融券":
        fields[14], fields[15], fields[16] = str(amount - f - tax), str(amount * 9 // 10), str(int(amount * 0.0008))
    fields[18] = str(net)
    fields[21] = tid
    fields[24] = "整股" if shares >= 1000 else "零股"
    if kind == "現沖" and side == "S":
        fields[30] = str(day_trade_profit())
    return "<l>%s</l>" % ",".join(fields)


def day_trade_profit():
    buy, sell = TRADES[DAY_BUY], TRADES[DAY_SELL]
    b = amounts(buy[1], buy[2], buy[4], buy[5])
    s = amounts(sell[1], sell[2], sell[4], sell[5])
    return s[3] + b[3]


def realised_line(day, entry):
    back, sale, bought, kind = entry
    s, b = TRADES[sale], TRADES[bought]
    sold = amounts(s[1], s[2], s[4], s[5])
    paid = amounts(b[1], b[2], b[4], b[5])
    net = sold[0] - sold[1] - sold[2]
    cost = b[4] * b[5] + paid[1]
    profit = int(round(net - cost))
    return "<l>X,%s,%s,%s,%s,賣,%d,%.2f,%d,%d,0,%d,%.2f,%s</l>" % (
        s[3], NAMES[s[3]], day_text(day, back), kind, s[4], s[5], net, cost, profit, profit * 100.0 / cost, s[6])


def fill_line(day, trade, realised_kind):
    """One fill behind a realised trade, of the kind the realised line
    names (the terminal lists the fills of that kind only)."""
    back, kind, side, sid, shares, price, tid = trade
    amount, f, tax, _, _ = amounts(kind, side, shares, price)
    net = -(amount + f) if side == "B" else amount - f - tax
    return "<l>X,%s,%s,%s,%s,%s,%d,%.2f,%d,%d,%d,0,0,%d,%s,0,0,0,0</l>" % (
        sid, NAMES[sid], day_text(day, back), realised_kind, side, shares, price, amount, f, tax, net, tid)


# The market prices the unrealised profits and the maintenance ratios are
# figured at (the levels the demo's live trades go on around).
PRICES = {"2330": 503.0, "2317": 100.5}
# The lots behind the inventory (indexes into TRADES).
LOTS = [6, 11, 7, 9, SHORT_LOT]


def lot_figures(trade):
    """A lot's cost, its value at the market price and the profit."""
    _, kind, side, sid, shares, price, _ = trade
    amount, f, tax, _, loan = amounts(kind, side, shares, price)
    market = int(round(shares * PRICES[sid]))
    if kind == "融券":
        deposit = amount * 9 // 10
        profit = (amount - f - tax) - (market + fee(market))
        return deposit, deposit + profit, profit
    cost = amount - loan + f
    value = market - fee(market) - int(market * TAX) - loan
    return cost, value, value - cost


def ratio(profit, cost):
    return "%.2f" % (profit * 100.0 / cost) if cost else "0"


def unrealised_lots(day):
    out = []
    for i in LOTS:
        trade = TRADES[i]
        back, kind, side, sid, shares, price, tid = trade
        cost, value, profit = lot_figures(trade)
        out.append("<l>X,%s,%s,%s,%s,%s,%s,%d,%.2f,0,%d,%.2f,0,%d,%d,%s,0,%d</l>" % (
            day_text(day, back), tid, sid, NAMES[sid], kind, side, shares, price, cost, PRICES[sid], value, profit,
            ratio(profit, cost), fee(int(round(shares * price)))))
    return "".join(out)


def unrealised_sums():
    """One line a stock and kind, its lots added."""
    sums = {}
    for i in LOTS:
        _, kind, _, sid, shares, price, _ = TRADES[i]
        cost, value, profit = lot_figures(TRADES[i])
        s = sums.setdefault((sid, kind), [0, 0.0, 0, 0, 0])
        s[0] += shares
        s[1] += shares * price
        s[2] += cost
        s[3] += value
        s[4] += profit
    return "".join("<l>X,%s,%s,%s,%d,%.2f,0,%d,0,0,0,0,0,0,0,%.2f,0,%d,%d,%s,0,0,0</l>" % (
        sid, NAMES[sid], kind, shares, total / shares, cost, PRICES[sid], value, profit, ratio(profit, cost))
        for (sid, kind), (shares, total, cost, value, profit) in sums.items())


def maintenance(day):
    """The margin and short positions with their maintenance ratios, and
    the account's combined line."""
    m_back, _, _, m_sid, m_shares, m_price, m_tid = TRADES[MARGIN_LOT]
    s_back, _, _, s_sid, s_shares, s_price, s_tid = TRADES[SHORT_LOT]
    m_amount, _, _, _, loan = amounts("融資", "B", m_shares, m_price)
    m_value = int(round(m_shares * PRICES[m_sid]))
    s_amount, s_fee, s_tax, _, _ = amounts("融券", "S", s_shares, s_price)
    deposit, proceeds = s_amount * 9 // 10, s_amount - s_fee - s_tax
    s_value = int(round(s_shares * PRICES[s_sid]))
    combined = (m_value + deposit + proceeds) * 100.0 / (loan + s_value)
    positions = [
        "<l>%s,X,融資,買,%s,%s,%d,%.2f,%.2f,%d,%d,%d,0,0,%.2f,%s,0</l>" % (
            day_text(day, m_back), m_sid, NAMES[m_sid], m_shares, m_price, PRICES[m_sid], m_amount, loan,
            m_amount - loan, m_value * 100.0 / loan, m_tid),
        "<l>%s,X,融券,賣,%s,%s,%d,%.2f,%.2f,%d,0,0,%d,%d,%.2f,%s,0</l>" % (
            day_text(day, s_back), s_sid, NAMES[s_sid], s_shares, s_price, PRICES[s_sid], s_amount, proceeds, deposit,
            (deposit + proceeds) * 100.0 / s_value, s_tid),
    ]
    total = "<l>X,合併,999999,合計,%d,0,0,%d,%d,%d,%d,%d,%.2f,%d,%d,1,1,0,0</l>" % (
        m_shares + s_shares, m_value + s_value, loan, m_amount - loan, proceeds, deposit, combined, loan, s_value)
    return positions, total


def in_range(date, start, end):
    return (not start or start <= date) and (not end or date <= end)


def rows(code, fields, reqdate):
    account = fields[1] if len(fields) > 1 else ""
    day = trading_day(reqdate)
    if account != ACCOUNT:
        return None
    start = fields[2] if len(fields) > 2 else ""
    end = fields[3] if len(fields) > 3 else ""
    if code == "pbms1003":
        # The settlement estimate of today's trades (30 fields): the day
        # trade's legs come too, which the terminal leaves to pbms4001.
        out = []
        for trade in TRADES:
            if trade[0] != 0:
                continue
            line = bill_line(day, trade)[3:-4].split(",")[:30]
            line[19] = "%.2f" % trade[5]
            out.append("<l>%s</l>" % ",".join(line))
        return "".join(out)
    if code == "pbms4001":
        buy, sell = TRADES[DAY_BUY], TRADES[DAY_SELL]
        b = amounts(buy[1], buy[2], buy[4], buy[5])
        s = amounts(sell[1], sell[2], sell[4], sell[5])
        return "<l>%s,X,2330,台積電,%d,%.0f,%.0f,%d,%d,%d,0,%d,%s,%s,現沖</l>" % (
            day_text(day), buy[4], buy[5], sell[5], b[1], s[1], s[2], day_trade_profit(), buy[6], sell[6])
    if code == "pbms1004":
        return "".join(bill_line(day, t) for t in TRADES if in_range(day_text(day, t[0]), start, end))
    if code == "pbms2004":
        return "".join(realised_line(day, r) for r in REALISED if in_range(day_text(day, r[0]), start, end))
    if code == "pbms2005":
        date, sid = start, end
        out = []
        for back, sale, bought, kind in REALISED:
            if day_text(day, back) == date and TRADES[sale][3] == sid:
                out += [fill_line(day, TRADES[bought], kind), fill_line(day, TRADES[sale], kind)]
        return "".join(out)
    if code == "pbms2001":
        return unrealised_sums()
    if code == "pbms2002":
        return unrealised_lots(day)
    if code == "pbms5002":
        return "".join(maintenance(day)[0])
    if code == "pbms5001":
        return maintenance(day)[1]
    if code == "pbms3002":
        back, _, _, sid, shares, price, tid = TRADES[MARGIN_LOT]
        loan = amounts("融資", "B", shares, price)[4]
        return "<l>%s,X,%s,Y,%s,%s,%.2f,%d,%d,%d,%d,%d,%d,0,503.00</l>" % (
            day_text(day, back, ""), tid, sid, NAMES[sid], price, shares, shares, loan, loan,
            503 * shares * 100 // loan, int(loan * 0.065 * back / 365))
    if code == "pbms3003":
        back, _, _, sid, shares, price, tid = TRADES[SHORT_LOT]
        amount, f, tax, _, _ = amounts("融券", "S", shares, price)
        deposit, proceeds = amount * 9 // 10, amount - f - tax
        return "<l>%s,X,%s,Y,%s,%s,%.2f,%d,%d,%d,%d,%d,%d,0,0,%d,%d,%d,100.50</l>" % (
            day_text(day, back, ""), tid, sid, NAMES[sid], price, shares, shares, deposit, deposit, proceeds,
            proceeds, (deposit + proceeds) * 100 // (shares * 100.5), int(amount * 0.0008), 0)
    return None
