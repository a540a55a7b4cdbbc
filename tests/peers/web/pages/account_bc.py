"""The broker's account-query service ("/<root>/svcPortal.aspx").

It checks a request as the service does: an XML body of svcType "AP", a
known service code in svcToken, and a tcode that is the lower-case MD5 of
"AP" + svcToken + reqdate + reqtime + the text shared with the terminal.
It answers in UTF-8 with respcode, respmsg, svcToken and the datalist rows
of fixtures/bc/<service code>.txt, or of <service code>_<field 2>.txt when
that file exists (field 2 of the data list is the account number, or the
stock id for pbms6001). A fixture holds one "<l>...</l>" row a line; lines
starting with "#" are comments.

Page args (all optional):
  "secret":        the shared text (default "VNTR8A1Q", the terminal's own
                   default)
  "form":          how every answer fails, one of the FORMS below
  "fail_accounts": {"<account number>": "<form>"}: only those accounts fail
  "replace":       {"<service code>": "<l>...</l>..."}: the rows of that
                   service in place of its fixtures (the demo's own data)
  "demo":          true: the demo account's inventory, settlement,
                   statement, profit and lot services from demo_account.py,
                   dated from the request's day and following the fills of
                   the reply peer's day book
  "day_book":      (with "demo") the reply peer's day book file; without
                   it the environment's VANTORIA_PEER_BOOK, and without
                   that (or before the file exists) reply/demo_day.json
  "book":          true: the inventory and lot services (pbms3001-3003)
                   answer from the generated book of account_book.py, the
                   lots narrowed to the stock of field 3 when it is given;
                   an account the book holds nothing for answers
                   "無符合之資料"
  "book_profit":   true (with "book"): the unrealised profit summary
                   (pbms2001) from the book too, one position per holding
  "settlement":    true (with "book"): the settlement services (pbms2001,
                   2002, 2004, 1003, 4001, 5001, 5002) from the book's
                   settlement answers (account_book.py's docstring)
  "fail":          {"<account number>": {"<service code>" or "*": "<form>"}}:
                   how one account fails for one service (or every one)
  "profit":        {...}: the profit, statement and margin services from
                   profit_book.py (its args: "t_date", "history",
                   "statement", "margin", "bench_rows", "cost_store");
                   pbms2006 stores the costs in its "cost_store"
  "log":           a file to which each request's data list is appended as
                   one line "<service code>\t<account>\t<stock>\t<data list>"
  "price_store":   a JSON file in which the user prices written back
                   (pbms2003) are kept per lot (account, trade date, order
                   number); later unrealised lot answers (pbms2002) carry
                   them in field 10, and a price "0" takes one back. A
                   take-back of lots without a stored price answers success
                   with an empty message, as the broker's service does.

Write-back services (pbms2003, pbms2006, pbms2007) answer "設定成功" ("設定成功!"
with "book"); a
"fail" entry for them answers "設定失敗" (code 901), or, for the form
"blankmsg", success with an empty message.

The FORMS: "exception" a server's exception text; "errmsg" an error mark
with its text, "blankerrmsg" one without; "respcode" a failure code with
its message, "blankfail" one without a message; "nomatch" the service's
"無符合之資料"; "token" a whole answer of another service (pbms9999);
"empty" an empty data list, "selfclosed" one written "<datalist/>";
"nolist" a success without any data list.

The damaged forms answer as usual, whole, with one thing wrong:
"fields:<n>" the first row cut to its first n fields, "threefields" every row
cut to its first three fields, "noopen" the first row without its "<l>",
"noclose" the first row without its "</l>" (it runs into the next one),
"code:<text>" the response code <text> in place of "000", "nocode" no
response code element; "mutate:<seed>" one change of the whole answer
drawn from the seed (the same seed, the same change): cut anywhere, one bit
flipped, one tag dropped, one row cut short, one field dropped from a row
or one row duplicated. With "served" (a file) the body of every answer is
written there.

Forms besides FORMS: "html" answers a server's HTML error page (status
500, a body beginning "<!"); "slow:<seconds>" answers as usual after that
many seconds. The cut forms answer as usual but send only the beginning of
the answer, with a Content-Length of what is sent (as a server whose own
output broke off): "cut_row" ends inside the second row (inside the first
when there is one row), "cut_list" right after the last whole row (no
"</datalist></r>"), "cut_end" after "</datalist>" (no "</r>").
"""

import hashlib
import json
import os
import random
import re
import time

import account_book
import demo_account
import profit_book

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                        "..", "fixtures", "bc")

SERVICES = {
    "pbms1001", "pbms1002", "pbms1003", "pbms1004", "pbms2001", "pbms2002",
    "pbms2003", "pbms2004", "pbms2005", "pbms2006", "pbms2007", "pbms3001",
    "pbms3002", "pbms3003", "pbms4001", "pbms5001", "pbms5002", "pbms5003",
    "pbms5004", "pbms6001", "pbms7001", "pbms7002",
}
WRITE_BACK = {"pbms2003", "pbms2006", "pbms2007"}
DEFAULT_SECRET = "VNTR8A1Q"


def _element(body, name):
    m = re.search(r"<%s>(.*?)</%s>" % (name, name), body, re.S)
    return m.group(1) if m else None


def _envelope(code, msg, token, datalist):
    text = ('<?xml version="1.0" encoding="utf-8"?><r>'
            "<respcode>%s</respcode><respmsg>%s</respmsg>"
            "<svcToken>%s</svcToken>%s</r>" % (code, msg, token, datalist))
    return 200, {"Content-Type": "text/xml; charset=utf-8"}, text.encode("utf-8")


def _rows(code, key):
    for name in ("%s_%s.txt" % (code, key), "%s.txt" % code):
        path = os.path.join(FIXTURES, name)
        if os.path.isfile(path):
            with open(path, encoding="utf-8") as f:
                return "".join(line.strip() for line in f
                               if line.strip() and not line.startswith("#"))
    return ""


def _failure(form, token):
    if form == "html":
        return 500, {"Content-Type": "text/html"}, \
            "<!DOCTYPE html><html><body>Server Error in '/' Application.</body></html>".encode("utf-8")
    if form == "exception":
        return 200, {"Content-Type": "text/xml; charset=utf-8"}, \
            "<r><err>unhandled exception: 物件參考未設定</err></r>".encode("utf-8")
    if form == "errmsg":
        return 200, {"Content-Type": "text/xml; charset=utf-8"}, \
            '<r><err errmsg= 帳號不存在 /></r>'.encode("utf-8")
    if form == "respcode":
        return _envelope("901", "查詢逾時", token, "<datalist></datalist>")
    if form == "nomatch":
        return _envelope("100", "無符合之資料", token, "<datalist></datalist>")
    if form == "token":
        return _envelope("000", "成功", "pbms9999", "<datalist><l>x</l></datalist>")
    if form == "empty":
        return _envelope("000", "成功", token, "<datalist></datalist>")
    if form == "selfclosed":
        return _envelope("000", "成功", token, "<datalist/>")
    if form == "nolist":
        return _envelope("000", "成功", token, "")
    if form == "blankfail":
        return _envelope("901", "", token, "<datalist></datalist>")
    if form == "blankerrmsg":
        return 200, {"Content-Type": "text/xml; charset=utf-8"}, \
            "<r><err errmsg= /></r>".encode("utf-8")
    raise ValueError("unknown form %r" % form)


def _load_prices(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


def _store_prices(path, datalist):
    """Keeps the written-back prices; False when every row took back a
    price that was never stored."""
    prices = _load_prices(path)
    changed = False
    for row in re.findall(r"<l>(.*?)</l>", datalist, re.S):
        f = row.split(",")
        if len(f) < 8:
            continue
        key = "|".join((f[1], f[3], f[5]))
        if f[7] == "0":
            changed = prices.pop(key, None) is not None or changed
        else:
            prices[key] = f[7]
            changed = True
    with open(path, "w", encoding="utf-8") as out:
        json.dump(prices, out)
    return changed


def _with_prices(path, account, rows):
    prices = _load_prices(path)
    if not prices:
        return rows

    def one(m):
        f = m.group(1).split(",")
        if len(f) > 9:
            f[9] = prices.get("|".join((account, f[1], f[2])), f[9])
        return "<l>%s</l>" % ",".join(f)
    return re.sub(r"<l>(.*?)</l>", one, rows, flags=re.S)


FORMS = ("exception", "errmsg", "respcode", "nomatch", "token", "empty",
         "selfclosed", "nolist", "blankfail", "blankerrmsg")
CUT_FORMS = ("cut_row", "cut_list", "cut_end")


def _cut(answer, form):
    status, headers, body = answer
    rows_at = [m.start() for m in re.finditer(b"<l>", body)]
    if form == "cut_row" and rows_at:
        start = rows_at[1] if len(rows_at) > 1 else rows_at[0]
        end = body.find(b"</l>", start)
        at = start + max(4, (end - start) // 2)
    elif form == "cut_list":
        at = body.rfind(b"</l>") + 4 if rows_at else body.find(b"<datalist>") + 10
    else:
        at = body.rfind(b"</r>")
    return status, headers, body[:at]


DAMAGED_FORMS = ("threefields", "noopen", "noclose", "nocode")
MUTATIONS = ("cut", "flip", "tag", "rowcut", "field", "duplicate")


def _damaged(answer, form):
    status, headers, body = answer
    text = body.decode("utf-8")
    if form.startswith("fields:"):
        m = re.search(r"<l>(.*?)</l>", text, re.S)
        if m:
            row = ",".join(m.group(1).split(",")[:int(form[7:])])
            text = text[:m.start(1)] + row + text[m.end(1):]
    elif form == "threefields":
        text = re.sub(r"<l>(.*?)</l>",
                      lambda m: "<l>%s</l>" % ",".join(m.group(1).split(",")[:3]),
                      text, flags=re.S)
    elif form == "noopen":
        text = text.replace("<l>", "", 1)
    elif form == "noclose":
        text = text.replace("</l>", "", 1)
    elif form == "nocode":
        text = re.sub(r"<respcode>.*?</respcode>", "", text, count=1)
    elif form.startswith("code:"):
        text = re.sub(r"<respcode>.*?</respcode>",
                      "<respcode>%s</respcode>" % form[5:], text, count=1)
    return status, headers, text.encode("utf-8")


def _mutated(answer, seed):
    """One change of the whole answer, the same for the same seed."""
    status, headers, body = answer
    rnd = random.Random(seed)
    kind = MUTATIONS[seed % len(MUTATIONS)]
    rows = [m.span(1) for m in re.finditer(rb"<l>(.*?)</l>", body, re.S)]
    if kind == "cut":
        body = body[:rnd.randrange(len(body))]
    elif kind == "flip":
        at = rnd.randrange(len(body))
        body = body[:at] + bytes([body[at] ^ (1 << rnd.randrange(7))]) + body[at + 1:]
    elif kind == "tag":
        tags = [m.span() for m in re.finditer(rb"</?[A-Za-z]+>", body)]
        a, b = tags[rnd.randrange(len(tags))]
        body = body[:a] + body[b:]
    elif rows:
        a, b = rows[rnd.randrange(len(rows))]
        row = body[a:b]
        if kind == "rowcut":
            cut = rnd.randrange(1, max(2, len(row)))
            while cut > 0 and (row[cut] & 0xC0) == 0x80:
                cut -= 1
            row = row[:cut]
        elif kind == "field":
            fields = row.split(b",")
            del fields[rnd.randrange(len(fields))]
            row = b",".join(fields)
        else:
            row = row + b"</l><l>" + row
        body = body[:a] + row + body[b:]
    return status, headers, body


def handle(request):
    answer = _handle(request)
    served = (request.args or {}).get("served")
    if served:
        with open(served, "wb") as f:
            f.write(answer[2])
    return answer


def _handle(request):
    args = request.args or {}
    body = request.body.decode("utf-8")
    if "text/xml" not in (request.header("Content-Type") or ""):
        return _envelope("400", "格式錯誤", "", "")
    if _element(body, "svcType") != "AP":
        return _envelope("400", "格式錯誤", "", "")
    token = _element(body, "svcToken") or ""
    reqdate = _element(body, "reqdate") or ""
    reqtime = _element(body, "reqtime") or ""
    secret = args.get("secret", DEFAULT_SECRET)
    expected = hashlib.md5(("AP" + token + reqdate + reqtime + secret)
                           .encode("ascii")).hexdigest()
    if _element(body, "tcode") != expected:
        return _envelope("401", "驗證碼錯誤", token, "")
    if token not in SERVICES:
        return _envelope("404", "無此服務", token, "")
    datalist = _element(body, "datalist")
    if datalist is None:
        return _envelope("400", "格式錯誤", token, "")

    row = _element(datalist, "l") or ""
    fields = row.split(",")
    key = fields[1] if len(fields) > 1 else ""
    stock = fields[2] if len(fields) > 2 else ""
    if token in WRITE_BACK:
        if "<l>" not in datalist:
            return _envelope("400", "格式錯誤", token, "")
        if args.get("log"):
            with open(args["log"], "a", encoding="utf-8") as f:
                f.write("%s\t%s\t%s\t%s\n" % (token, key, stock, datalist))
        per_account = args.get("fail", {}).get(key, {})
        form = per_account.get(token) or per_account.get("*")
        if form == "blankmsg":
            return _envelope("000", "", token, "")
        if form:
            return _envelope("901", "設定失敗", token, "")
        cost_store = (args.get("profit") or {}).get("cost_store")
        if token == "pbms2006" and cost_store:
            profit_book.store_costs(cost_store, datalist)
        if token == "pbms2003" and args.get("price_store"):
            if not _store_prices(args["price_store"], datalist):
                return _envelope("000", "", token, "")
        # The book's service words its success as the broker's does ("!").
        return _envelope("000", "設定成功!" if args.get("book") else "設定成功", token, "")

    if args.get("log"):
        with open(args["log"], "a", encoding="utf-8") as f:
            f.write("%s\t%s\t%s\t%s\n" % (token, key, stock, datalist))
    per_account = args.get("fail", {}).get(key, {})
    form = per_account.get(token) or per_account.get("*") or \
        args.get("fail_accounts", {}).get(key) or args.get("form")
    if form and form.startswith("slow:"):
        time.sleep(float(form[5:]))
        form = None
    if form in CUT_FORMS:
        return _cut(_answer(args, token, fields, key, stock, reqdate), form)
    if form in DAMAGED_FORMS or (form and form.startswith(("code:", "fields:"))):
        return _damaged(_answer(args, token, fields, key, stock, reqdate), form)
    if form and form.startswith("mutate:"):
        return _mutated(_answer(args, token, fields, key, stock, reqdate), int(form[7:]))
    if form:
        return _failure(form, token)
    return _answer(args, token, fields, key, stock, reqdate)


def _answer(args, token, fields, key, stock, reqdate):
    rows = args.get("replace", {}).get(token)
    if rows is None and args.get("demo"):
        rows = demo_account.rows(token, fields, reqdate, args.get("day_book"))
        if rows == "" and token in ("pbms2004", "pbms2005", "pbms1004"):
            return _failure("nomatch", token)
    book_codes = ("pbms3001", "pbms3002", "pbms3003") + (("pbms2001",) if args.get("book_profit") else ())
    if rows is None and args.get("book") and token in book_codes:
        rows = account_book.book().rows(token, key, stock)
        if not rows and token == "pbms3001" and not account_book.book().holdings.get(key):
            return _failure("nomatch", token)
    if rows is None and args.get("book") and args.get("settlement") and token in account_book.Book.SETTLEMENT_CODES:
        rows = account_book.book().settlement_rows(token, key, stock, fields)
    if rows is None and args.get("profit"):
        rows = profit_book.rows(token, fields, args["profit"])
        if rows == "" and token in ("pbms2004", "pbms2005", "pbms1004"):
            return _failure("nomatch", token)
    if rows is None:
        rows = _rows(token, key)
    if token == "pbms2002" and args.get("price_store"):
        rows = _with_prices(args["price_store"], key, rows)
    return _envelope("000", "成功", token, "<datalist>%s</datalist>" % rows)
