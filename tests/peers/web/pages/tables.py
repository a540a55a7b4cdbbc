"""The broker's table query pages.

"/<root>/Query/qryTableX.aspx" (GET with the query, or a form POST):
  method=LOGON      the account bundle: customer_tbl, account_tbl,
                    account_property_tbl, agent_alias_tbl, margin_rate_tbl,
                    depository_tbl, account_email_tbl, order_tbl,
                    trade_hist_tbl, each inside its own tag, each record as
                    "<l>fields</l>" and a line break
  method=BASIC, BASIC_NEW
                    "<get_t30>...</get_t30><get_p01>...</get_p01>", records
                    separated by CR LF
  method=get_customerform
                    the customer's profile lines "<l>key,26 values</l>" (CR LF
                    between lines), every account of the customer; branchid
                    (4 characters) and acctno (7) required ("<l>參數錯誤</l>"),
                    "<l>無資料</l>" when no line is of that account
  tblname=<name>    "<r><tblname>name</tblname><data>records</data></r>",
                    records separated by CR LF; order_tbl narrowed by
                    ordernumber, trade_hist_tbl by terminalid and
                    orderserialnumber
"/<root>/Holiday/getWorkDay.aspx" (POST): the working days around
  tradeDate as "tradeDate;t-3;t-2;t-1;t;t+1;t+2;t+3;OK" (nine pieces), the
  calendar skipping weekends and fixtures/tables/holidays.txt.

Every request must carry tcode = upper-case MD5 of uuid + a date yyyymmdd
(the local date of this machine, or a day either side) + the ticket; a
wrong one answers "<r><err>tcode</err></r>". streamType=ZIP (in the query
or the body) answers the zlib stream. Answers are Big5 without a charset.

Fixtures are fixtures/tables/<name>.txt in UTF-8, one record a line, lines
starting with "#" are comments.

Page args (all optional):
  "ticket":     the login ticket the tcode is checked with ("TICKET-1")
  "date":       the server date yyyymmdd the tcode is made with (default:
                the local date of this machine, or a day either side)
  "missing":    section names left out of a LOGON or basic-data answer
  "replace":    {"<name>": "text"}: the records of that table (a "\\n"
                separated text) in place of the fixture (get_t30's dated as
                "t30_today" and "t30_day" say)
  "raw":        {"<name>": "text"}: the whole answer for that table name or
                method, sent as it stands
  "work_days":  a number of pieces for the working-day answer other than 9
  "accounts", "orders": generated bundle of that many accounts, each with
                orders/accounts orders and as many trades (for benchmarks)
  "t30_lines":  generated T30 tables of that many lines
  "t30_today":  true: the basic data's records carry today's date (field
                21), as the broker's tables of the day do
  "t30_day":    "next" or "last": the records carry the date of a trading
                day: today on a trading day; on another day the next trading
                day ("next", the tables of the coming session) or the last
                one before today ("last", the tables of the session before)
  "fixture_dir": a folder under fixtures/tables whose files stand in for
                the fixtures of the same name ("demo": the demo market's
                basic data)
  "every_day":  true: every day is a trading day (the demo's market trades
                every day), for the calendar and the T30 date alike
  "customerform": "none" answers "<l>無資料</l>" to get_customerform; a
                list of lines stands in for fixtures/tables/customerform.txt
  "book":       the reply peer's day book (its follow's "book" file; the
                environment's VANTORIA_PEER_BOOK when the page has no such
                arg): order_tbl and trade_hist_tbl, in the LOGON bundle and
                alone, are the book's orders and fills as they stand, in
                place of the fixtures, while the file exists
"""

import datetime
import hashlib
import json
import os
import urllib.parse
import zlib

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                        "..", "fixtures", "tables")

LOGON_SECTIONS = ("customer_tbl", "account_tbl", "account_property_tbl",
                  "agent_alias_tbl", "margin_rate_tbl", "depository_tbl",
                  "account_email_tbl", "order_tbl", "trade_hist_tbl")


def _fixture(name, folder=""):
    path = os.path.join(FIXTURES, name + ".txt")
    if folder and folder.isidentifier():
        mine = os.path.join(FIXTURES, folder, name + ".txt")
        if os.path.isfile(mine):
            path = mine
    if not os.path.isfile(path):
        return []
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\r\n") for line in f
                if line.strip() and not line.startswith("#")]


def _book(args):
    """The reply peer's day book, or None when there is none."""
    path = args.get("book") or os.environ.get("VANTORIA_PEER_BOOK")
    if not path:
        return None
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def _book_records(name, orders):
    """order_tbl or trade_hist_tbl lines of the book's orders (quantities
    in shares, the terminal ids as the reply feed gives them)."""
    out = []
    for o in orders:
        account, number = o["account"], o["number"]
        branch, tid = account[11:15], "T" + number[1:]
        word = o["kind"] + ("買" if o["side"] == "B" else "賣")
        left = o["lots"] - o.get("deleted", 0) - sum(f["lots"] for f in o.get("fills", []))
        if name == "order_tbl":
            f = [""] * 35
            f[0], f[1], f[2], f[3], f[4], f[6], f[7] = number, account, branch, "A01", "1", o.get("market", "0"), o["stock"]
            f[8], f[9], f[11], f[12], f[13], f[14] = o["price"], str(o["lots"] * 1000), word, "限價", o["date"], o["time"]
            f[15], f[16], f[17], f[18] = "1", o["date"], o["time"], o.get("msg", "委託成功")
            f[19] = str(o.get("deleted", 0) * 1000)
            f[20] = str(sum(x["lots"] for x in o.get("fills", [])) * 1000)
            f[21], f[22], f[23], f[24], f[25], f[27], f[28] = "N", "0", tid, "N", o.get("code", "00"), "K1", number
            f[31], f[33], f[34] = "Y" if left > 0 else "N", "0", "L"
            out.append(",".join(f))
        elif name == "trade_hist_tbl":
            for x in o.get("fills", []):
                f = [""] * 20
                f[0], f[1], f[2], f[3], f[4], f[5] = branch, x["serial"], account, o.get("market", "0"), o["stock"], word
                f[6], f[7], f[8], f[9], f[10], f[11] = tid, str(x["lots"] * 1000), x["price"], o["date"], x["time"], number
                f[13], f[14], f[17], f[18], f[19] = "1", tid, "NTD", "0", "L"
                out.append(",".join(f))
    return out


def _records(name, args):
    replace = args.get("replace", {})
    if name in replace:
        records = [l for l in replace[name].split("\n") if l]
    else:
        if name in ("order_tbl", "trade_hist_tbl"):
            book = _book(args)
            if book is not None:
                return _book_records(name, book)
        generated = _generated(name, args)
        if generated is not None:
            return generated
        records = _fixture(name, args.get("fixture_dir", ""))
    if name == "get_t30" and (args.get("t30_today") or args.get("t30_day")):
        today = _t30_date(args.get("t30_day", ""), args.get("every_day"))
        dated = []
        for r in records:
            f = r.split(",")
            if len(f) > 21:
                f[21] = today
            dated.append(",".join(f))
        records = dated
    return records


def _t30_date(which, every_day=False):
    day = datetime.date.today()
    holidays = _holidays()
    if which and not every_day and not _is_trading(day, holidays):
        day = _step(day, 1 if which == "next" else -1, holidays)
    return day.strftime("%Y/%m/%d")


def _account_text(i):
    return "0000000000" + str(i % 10) + "9B%02d" % (i // 1000000) + "%06d" % i


def _generated(name, args):
    accounts = int(args.get("accounts", 0))
    orders = int(args.get("orders", 0))
    lines = int(args.get("t30_lines", 0))
    if lines and name in ("t30_tse_tbl", "t30_otc_tbl"):
        out = []
        for i in range(lines):
            f = [""] * 29
            f[0] = "%04d" % (1000 + i)
            f[4] = "20240503"
            f[5] = "1" if i % 7 == 0 else "0"
            f[6] = "1" if i % 50 == 0 else "0"
            f[7] = "1" if i % 60 == 0 else "0"
            f[8] = "0"
            f[13], f[14], f[15], f[16], f[17] = "5", "10", "50", "0.5", "N"
            f[18] = "000"
            f[27] = "Y" if i % 3 else "X"
            out.append(",".join(f) + "," + "x" * 40)
        return out
    if not accounts:
        return None
    if name == "customer_tbl":
        out = []
        for a in range(accounts):
            f = [""] * 31
            f[0], f[1], f[3], f[11], f[28], f[29] = ("Z%09d" % a, "名%d" % a,
                                                      "林", "9B00", "01",
                                                      _account_text(a))
            out.append(",".join(f))
        return out
    if name == "account_tbl":
        return [",".join([_account_text(a)] + ["1000000"] * 23) for a in range(accounts)]
    if name == "agent_alias_tbl":
        return [",".join(["", "G1", _account_text(a), "M00001", "x"]) for a in range(accounts)]
    if name in ("order_tbl", "trade_hist_tbl"):
        per = max(1, orders // accounts)
        out = []
        for a in range(accounts):
            for n in range(per):
                number = "B%04d" % n
                stock = "%04d" % (1101 + n % 300)
                if name == "order_tbl":
                    f = [""] * 35
                    f[0], f[1], f[2], f[3], f[4], f[6], f[7] = number, _account_text(a), "9B00", "A1", "I", "0", stock
                    f[8], f[9], f[11], f[12], f[13], f[14] = "%d.5" % (10 + n % 90), "3000", "現買", "限價", "2024/05/06", "09:00:00"
                    f[18], f[19], f[20], f[23], f[25], f[26] = "委託成功", "0", "1000", "W", "00", "%04d" % n
                    f[28], f[29], f[33], f[34] = "W", "%04d" % n, "0", "L"
                else:
                    f = [""] * 20
                    f[0], f[1], f[2], f[3], f[4], f[5] = "9B00", "%05d" % n, _account_text(a), "0", stock, "現買"
                    f[6], f[7], f[8], f[9], f[10], f[11], f[12] = "T", "1000", "%d.5" % (10 + n % 90), "2024/05/06", "09:01:00", "W", "%04d" % n
                    f[14], f[15], f[19] = "W", "%04d" % n, "L"
                out.append(",".join(f))
        return out
    return []


def _big5(text):
    return text.encode("big5", "replace")


def _answer(request, text):
    params = request.args.get("_params", {})
    body = _big5(text)
    if params.get("streamType") == "ZIP":
        body = zlib.compress(body)
    return 200, {"Content-Type": "text/html"}, body


def _tcode_ok(params, ticket, date=None):
    uuid = params.get("uuid", "")
    tcode = params.get("tcode", "")
    today = datetime.date.today()
    dates = [date] if date else [(today + datetime.timedelta(days=n)).strftime("%Y%m%d") for n in (-1, 0, 1)]
    for d in dates:
        digest = hashlib.md5((uuid + d + ticket).encode("latin-1")).hexdigest().upper()
        if digest == tcode:
            return True
    return False


def _params(request):
    params = dict(request.query)
    if request.method == "POST":
        text = request.body.decode("latin-1")
        for k, v in urllib.parse.parse_qsl(text, keep_blank_values=True, encoding="latin-1"):
            params[k] = v
    return params


def _holidays():
    return set(_fixture("holidays"))


def _is_trading(day, holidays):
    """holidays None: every day trades."""
    return holidays is None or (day.weekday() < 5 and day.strftime("%Y/%m/%d") not in holidays)


def _step(day, n, holidays):
    step = 1 if n > 0 else -1
    while n:
        day += datetime.timedelta(days=step)
        if _is_trading(day, holidays):
            n -= step
    return day


def work_days(trade_date, every_day=False):
    """The seven trading days t-3 .. t+3 around a date "yyyy/mm/dd"."""
    holidays = None if every_day else _holidays()
    day = datetime.datetime.strptime(trade_date, "%Y/%m/%d").date()
    while not _is_trading(day, holidays):
        day += datetime.timedelta(days=1)
    return [_step(day, n, holidays).strftime("%Y/%m/%d") if n else day.strftime("%Y/%m/%d")
            for n in range(-3, 4)]


def _section_text(name, records, tagged):
    if tagged:
        return "".join("<l>%s</l>\r\n" % r for r in records)
    return "\r\n".join(records) + ("\r\n" if records else "")


def _customer_form(params, args):
    branch = params.get("branchid", "")
    account = params.get("acctno", "")
    if len(branch) != 4 or len(account) != 7:
        return "<l>參數錯誤</l>"
    if args.get("customerform") == "none":
        return "<l>無資料</l>"
    lines = args.get("customerform") or _fixture("customerform")
    mine = [l for l in lines if len(l.split(",")[0]) == 21 and l[11:15] == branch
            and l[15:21] + l[10] == account]
    if not mine:
        return "<l>無資料</l>"
    return "<l>" + "\r\n".join(lines) + "</l>"


def handle(request):
    args = dict(request.args or {})
    params = _params(request)
    args["_params"] = params
    request.args = args
    ticket = args.get("ticket", "TICKET-1")
    if not _tcode_ok(params, ticket, args.get("date")):
        return _answer(request, "<r><err>tcode</err></r>")
    raw = args.get("raw", {})
    missing = set(args.get("missing", []))

    if request.path.endswith("/Holiday/getWorkDay.aspx"):
        trade_date = params.get("tradeDate", "")
        days = work_days(trade_date, args.get("every_day"))
        pieces = [trade_date] + days + ["OK"]
        count = int(args.get("work_days", 9))
        pieces = (pieces + ["X"] * count)[:count]
        return _answer(request, ";".join(pieces))

    method = params.get("method", "")
    if method in raw:
        return _answer(request, raw[method])
    if method == "LOGON":
        text = "<r>"
        for name in LOGON_SECTIONS:
            if name in missing:
                continue
            text += "<%s>%s</%s>" % (name, _section_text(name, _records(name, args), True), name)
        return _answer(request, text + "</r>")
    if method in ("BASIC", "BASIC_NEW"):
        text = ""
        for name in ("get_t30", "get_p01"):
            if name not in missing:
                text += "<%s>%s</%s>" % (name, _section_text(name, _records(name, args), False), name)
        return _answer(request, text)

    if method == "get_customerform":
        return _answer(request, _customer_form(params, args))

    name = params.get("tblname", "")
    if name in raw:
        return _answer(request, raw[name])
    records = _records(name, args)
    if name == "order_tbl" and params.get("ordernumber"):
        records = [r for r in records if r.split(",")[0] == params["ordernumber"]]
    if name == "trade_hist_tbl" and params.get("terminalid"):
        key = params["terminalid"] + params.get("orderserialnumber", "")
        records = [r for r in records if (r.split(",") + [""] * 13)[11].strip()
                   + (r.split(",") + [""] * 13)[12].strip() == key]
    return _answer(request, "<r><tblname>%s</tblname><data>%s</data></r>"
                   % (name, _section_text(name, records, False)))
