"""The profit, statement and margin answers of the account-query service,
made from the generated book (account_book.py) for one trading day.

    rows(code, datalist, args) -> the "<l>...</l>" rows, or None when the
    code is not one of these services.

Services: pbms2002 (unrealised lots: today's day-trade lots dated with
args "t_date", and one older lot), pbms2004 (realised trades, one every
month for the two years before t_date, answered by the request's date
range, "互抵" rows among them, and the user costs stored through pbms2006
in field 10), pbms2005 (the fills of one trade key), pbms1004 (31-field
statement lines over a month), pbms6001 (margin quota
records). args "bench_rows": the number of lots (pbms2002) and statement
lines (pbms1004) for the benchmarks. args "cost_store": the JSON file of the
user costs (written by store_costs).
"""

import json

import account_book

# Day-trade permission of the accounts and stocks ("X" both directions,
# "Y" buy first only, "" none).
ACCOUNT_CDAG = {"1234567": "X", "2345678": "Y", "3456789": "", "4567890": "X"}
STOCK_CDAG = {"2330": "X", "2317": "Y", "2303": "X", "2409": "X", "9105": "X", "2603": "Y"}
ACCOUNT_FINANCE = {"1234567": "", "2345678": "02", "3456789": "01", "4567890": ""}


def stock_cdag(sid):
    if sid in STOCK_CDAG:
        return STOCK_CDAG[sid]
    if sid in account_book.SPECIAL:
        return ""
    return "X"


def _close(sid):
    return float(account_book.book().stocks[sid]["yClose"])


def _name(sid):
    return account_book.book().stocks[sid]["stock_name"]


def _lot(date, tid, sid, kind, side, shares, price):
    close = _close(sid)
    cost = int(round(price * shares))
    value = int(round(close * shares))
    profit = value - cost if side == "B" else cost - value
    ratio = "%.2f" % (profit * 100.0 / cost) if cost else ""
    fee = int(cost * 0.001425)
    return "<l>X,%s,%s,%s,%s,%s,%s,%d,%.2f,0,%d,%.2f,0,%d,%d,%s,0,%d</l>" % (
        date, tid, sid, _name(sid), kind, side, shares, price, cost, close, value, profit, ratio, fee)


def daytrade_lots(account, t_date, bench_rows=0):
    if bench_rows:
        # Buys of every ordinary stock, then sells of the first ones: one
        # position a row.
        ids = sorted(s for s in account_book.book().stocks if s not in account_book.SPECIAL)
        legs = [(sid, "B") for sid in ids] + [(sid, "S") for sid in ids]
        return "".join(_lot(t_date, "B%04d" % i, sid, "現股", side, 2000, round(_close(sid) * 0.99, 2))
                       for i, (sid, side) in enumerate(legs[:bench_rows]))
    lots = {
        "1234567": [("2330", "現股", "B", 1000, 580.0), ("2330", "現股", "B", 1000, 578.0),
                    ("2330", "現股", "S", 1000, 585.0), ("2317", "融資", "B", 3000, 105.0),
                    ("2317", "融券", "S", 2000, 106.0), ("2002", "現股", "B", 3000, 25.0),
                    ("2303", "融資", "S", 1000, 48.0), ("2409", "融券", "B", 1000, 16.5),
                    ("9105", "現股", "B", 500, 12.0)],
        "2345678": [("2330", "現股", "B", 1000, 579.0), ("2330", "現股", "S", 1000, 581.0)],
        "3456789": [("2330", "現股", "B", 1000, 577.0)],
    }.get(account, [])
    out = [_lot(t_date, "T%04d" % i, *lot) for i, lot in enumerate(lots)]
    if account == "1234567":
        out.append(_lot("2020/01/02", "T9999", "2330", "現股", "B", 1000, 500.0))
    return "".join(out)


def _months_back(t_date, n):
    y, m = int(t_date[:4]), int(t_date[5:7])
    m -= n
    while m < 1:
        m += 12
        y -= 1
    return "%04d/%02d/15" % (y, m)


HISTORY_KINDS = [("現股", "賣"), ("融資", "賣"), ("融券", "買"), ("現股互抵", "賣"), ("資券互抵", "買"), ("匯入", "買")]


def _cost_key(account, sid, date):
    return "|".join((account, sid, date))


def _load(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


def history(account, start, end, costs):
    if account not in ("1234567", "2345678"):
        return ""
    out = []
    t_date = end if end else "2026/07/21"
    for n in range(0, 25):
        date = _months_back(t_date, n)
        if not (start <= date <= end):
            continue
        sid = ["2330", "2317", "2002", "2303"][n % 4]
        kind, side = HISTORY_KINDS[n % len(HISTORY_KINDS)]
        qty = 1000 * (n % 3 + 1)
        price = round(_close(sid) * (1 + 0.01 * (n % 5)), 2)
        net = int(round(price * qty))
        cost = int(round(_close(sid) * qty)) if kind != "匯入" else 0
        profit = net - cost
        ratio = "%.2f" % (profit * 100.0 / cost) if cost else ""
        new_cost = costs.get(_cost_key(account, sid, date), "0")
        out.append("<l>X,%s,%s,%s,%s,%s,%d,%.2f,%d,%d,%s,%d,%s,H%04d</l>" % (
            sid, _name(sid), date, kind, side, qty, price, net, cost, new_cost, profit, ratio, n))
    return "".join(out)


def fills(account, date, sid):
    if account != "1234567" or not sid:
        return ""
    out = []
    for i, kind in enumerate(["現股", "融資", "融券", "現股互抵", "匯入", "現股"]):
        qty = 1000
        price = _close(sid)
        amt = int(round(price * qty))
        out.append("<l>X,%s,%s,%s,%s,%s,%d,%.2f,%d,%d,%d,0,0,%d,F%03d,0,0,0,0</l>" % (
            sid, _name(sid), date, kind, "賣", qty, price, amt, int(amt * 0.001425), int(amt * 0.003),
            amt - int(amt * 0.001425) - int(amt * 0.003), i))
    return "".join(out)


def _bill_line(date, kind, side, sid, shares, price, amount, fee, tax, net, m=None, agpf=0, fields=31):
    f = ["X", date, kind, side, sid, _name(sid) if sid in account_book.book().stocks else sid, str(shares),
         "%.2f" % price, str(amount), str(fee), str(tax)] + ["0"] * 20
    for pos, v in (m or {}).items():
        f[pos] = str(v)
    f[18] = str(net)
    f[21] = "O%04d" % shares
    f[24] = "整股"
    f[30] = str(agpf)
    return "<l>%s</l>" % ",".join(f[:fields])


def statement(account, start, bench_rows=0):
    month = start[:8] if len(start) >= 8 else "2026/07/"
    day = lambda d: month + "%02d" % d
    if bench_rows:
        ids = sorted(s for s in account_book.book().stocks if s not in account_book.SPECIAL)
        # Runs of one day each, about 70 lines a day.
        return "".join(_bill_line(day(1 + i * 28 // bench_rows), "現股", "B" if i % 2 else "S", ids[i % len(ids)], 1000,
                                  25.0, 25000, 35, 0 if i % 2 else 75, -25035 if i % 2 else 24890)
                       for i in range(bench_rows))
    if account == "1234567":
        return "".join([
            _bill_line(day(2), "現股", "B", "2330", 1000, 580.0, 580000, 826, 0, -580826),
            _bill_line(day(2), "現股", "S", "2303", 500, 48.2, 24100, 34, 72, 23994),
            _bill_line(day(3), "融資", "B", "2317", 2000, 105.5, 211000, 300, 0, -84700,
                       {11: 126000, 12: 84700, 13: "12.7", 26: "3.9"}),
            _bill_line(day(2), "融券", "S", "2409", 1000, 16.85, 16850, 24, 50, 0,
                       {14: 16776, 15: 15165, 16: "13.6", 17: "2.2", 27: "5.5"}),
            _bill_line(day(4), "資沖", "S", "2317", 1000, 106.0, 106000, 151, 159, 500, {11: 999, 16: 44}, 1200),
            _bill_line(day(4), "券沖", "B", "2409", 1000, 16.5, 16500, 23, 24, -300, {16: "7.8", 27: "1.5"}, -300),
            _bill_line(day(5), "償還", "S", "2317", 1000, 0, 0, 0, 0, 300, {11: 63000, 12: 42000, 13: 88}),
            _bill_line(day(5), "償還", "B", "2409", 1000, 0, 0, 0, 0, -500, {14: 16000, 15: 15000, 16: 9, 17: 4}),
            _bill_line(day(6), "繳款", "", "", 0, 0, 0, 0, 0, -1000),
        ])
    if account == "2345678":
        return "".join([_bill_line(day(7), "現股", "B", "2330", 1000, 580.0, 580000, 826, 0, -580826)])
    if account == "3456789":
        return "".join([_bill_line(day(8), "現股", "S", "2330", 2000, 581.0, 1162000, 1655, 3486, 1156859)])
    return ""


def margin(branch, sid):
    records = {
        "2330": ["", "99999", "60", "", "1911/01/01", "", "99999", "90", "", "1911/01/01", "1911/01/01", "Y", "TWD",
                 "1000", "Y", "2026/07/21", "X"],
        "2317": ["02", "1234", "50", "O", "2026/07/01~2026/07/31", "", "99998", "80", "X", "2026/06/01", "2026/08/15",
                 "N", "TWD", "1000", "N", "2026/07/21", "Y"],
        "2303": ["01", "abc", "40", "@", "", "", "0", "90", "%", "", "", "Y", "USD", "1", "Y", "2026/07/20", "Z"],
        "2409": ["04", "20", "60", "", "", "", "30", "90", "", "", "", "N", "TWD", "1000", "N", "2026/07/21", "N"],
        "2603": ["****", "500", "60", "", "", "", "10", "90", "", "", "", "Y", "TWD", "1000", "Y", "2026/07/21",
                 "N"],
    }
    r = records.get(sid)
    if not r:
        return ""
    fno, mbq, mbr, mbf, mbd, _e, msq, msr, msf, msd, repay, b3, nation, unit, ag, trans, cdag = r
    fields = [sid, "", "", mbq, mbr, mbf, mbd, "", msq, msr, msf, msd, repay, b3, nation, unit, ag, trans, cdag,
              "" if fno == "****" else fno, "0"]
    return "<l>%s</l>" % ",".join(fields)


def store_costs(path, datalist):
    import re
    costs = _load(path)
    for row in re.findall(r"<l>(.*?)</l>", datalist, re.S):
        f = row.split(",")
        # branch, account, stock, date, kind code, cost, user cost
        if len(f) < 7:
            continue
        key = _cost_key(f[1], f[2], f[3])
        if f[6] == "0":
            costs.pop(key, None)
        else:
            costs[key] = f[6]
    with open(path, "w", encoding="utf-8") as out:
        json.dump(costs, out)


def rows(code, fields, args):
    account = fields[1] if len(fields) > 1 else ""
    if code == "pbms2002" and "t_date" in args:
        return daytrade_lots(account, args["t_date"], args.get("bench_rows", 0))
    if code == "pbms2004" and args.get("history"):
        costs = _load(args["cost_store"]) if args.get("cost_store") else {}
        return history(account, fields[2] if len(fields) > 2 else "", fields[3] if len(fields) > 3 else "", costs)
    if code == "pbms2005" and args.get("history"):
        return fills(account, fields[2] if len(fields) > 2 else "", fields[3] if len(fields) > 3 else "")
    if code == "pbms1004" and args.get("statement"):
        return statement(account, fields[2] if len(fields) > 2 else "", args.get("bench_rows", 0))
    if code == "pbms6001" and args.get("margin"):
        return margin(fields[0] if fields else "", account)
    return None
