"""What the four order pages of the broker's web service share.

Not a page itself: order_multi, order_cancel, order_close and order_bitty
(the unsigned order pages) and cert_verify (the signed envelope) call
answer() with the request's keys. It checks a request as the service does
(svcType "AP", a request code that is the upper-case MD5 of uuid + the
order date "yyyymmdd" + the ticket, a listcount that matches the order list,
each record's field count), and answers in the service's reply layout of
the page: accepted orders, refusals, and whole-request failures.

Page args (all optional):
  "ticket":       the login ticket the terminal holds (default "TKT-TEST")
  "refuse":       {"<stock id>": "<message>"}: those orders are refused
  "reserve":      true: accepted orders are reservations ("預約")
  "wait_reply":   true: accepted orders are "待回報" instead of "傳送"
  "message":      {"<stock id>": "<text>"}: the answer text of those orders
                  when accepted (may be empty)
  "fail_stock":   a stock id: a request holding it fails as a whole
  "form":         how every request fails: "exception", "bracket", "count",
                  "empty"
  "wrong_account": a stock id: its record answers another account number
  "log":          a file; each decoded request is appended as lines
                  "<page>\\t<kind>\\t<text>" (kind head, odr, cert, signer)
  "accepted":     a file; each new whole-lot order the page accepts is
                  appended as one JSON line (account, branch, stock, order,
                  price, shares, number, date), and each cancel or change
                  CancelOrder accepts as one with "act" ("cancel",
                  "change_qty", "change_price"), the order's number and
                  account, "shares" taken off and the new "price", for the
                  reply server's "follow" to answer with its order and
                  trade replies; the environment's VANTORIA_PEER_ACCEPTED
                  names it when the page has no such arg (the demo run)
"""

import hashlib
import itertools
import json
import os
import threading

PAGES = {
    "MultiPlaceOrder.aspx": 17,
    "CancelOrder.aspx": 19,
    "ClosePlaceOrder.aspx": 15,
    "BittyPlaceOrder.aspx": 20,
}

_numbers = []
_log_lock = threading.Lock()


def _next_number():
    """The next order number. The demo's accepted file (the environment's
    VANTORIA_PEER_ACCEPTED) outlives a restart of the peer within its day:
    numbering goes on after the orders it already holds, so that a new
    order never takes the number of one in the day's book."""
    with _log_lock:
        if not _numbers:
            _numbers.append(itertools.count(_accepted_orders(os.environ.get("VANTORIA_PEER_ACCEPTED")) + 1))
        return next(_numbers[0])


def _accepted_orders(path):
    """How many new orders the accepted file at path holds (0 when there is
    none or it cannot be read)."""
    if not path:
        return 0
    count = 0
    try:
        with open(path, encoding="utf-8") as f:
            for line in f:
                try:
                    entry = json.loads(line)
                except ValueError:
                    continue
                if isinstance(entry, dict) and "act" not in entry:
                    count += 1
    except OSError:
        return 0
    return count

TEXT = {"Content-Type": "text/plain; charset=utf-8"}


def reply(text):
    return 200, TEXT, text.encode("utf-8")


def md5_upper(text):
    return hashlib.md5(text.encode("utf-8")).hexdigest().upper()


def write_log(args, page, kind, text):
    path = (args or {}).get("log")
    if not path:
        return
    with _log_lock, open(path, "a", encoding="utf-8") as f:
        f.write("%s\t%s\t%s\n" % (page, kind, text))


def note_accepted(args, keys, record, number):
    """One accepted MultiPlaceOrder record as a JSON line of the accepted
    file (fields by their place in the order list: account 0, MT 2, stock 3,
    trade and side words 4, price 6, shares 7)."""
    _append_accepted(args, {
        "account": record[0], "branch": keys.get("branchid", ""), "market": record[2],
        "stock": record[3], "order": record[4], "price": record[6], "shares": record[7],
        "number": number, "date": keys.get("placedate", ""),
    })


CANCEL_ACTS = {"刪單": "cancel", "改量": "change_qty", "改價": "change_price"}


def note_change(args, keys, record):
    """One accepted CancelOrder record as a JSON line of the accepted file
    (account 0, order number 1, price 2, shares 3, stock 5)."""
    act = CANCEL_ACTS.get(keys.get("cancelstatus", "").strip())
    if act:
        _append_accepted(args, {"act": act, "account": record[0], "number": record[1], "price": record[2],
                                "shares": record[3], "stock": record[5]})


def _append_accepted(args, entry):
    path = (args or {}).get("accepted") or os.environ.get("VANTORIA_PEER_ACCEPTED")
    if not path:
        return
    with _log_lock, open(path, "a", encoding="utf-8") as f:
        f.write(json.dumps(entry, ensure_ascii=False) + "\n")


def records_of(orderlist):
    """';'-ended records of ','-separated fields."""
    items = orderlist.split(";")
    if items and items[-1] == "":
        items.pop()
    return [r.split(",") for r in items]


def failure(form):
    if form == "exception":
        return reply("System.NullReferenceException: exception 物件參考未設定")
    if form == "bracket":
        return reply("[E999]系統忙碌中, 請稍後再試")
    if form == "empty":
        return reply("")
    raise ValueError("unknown form %r" % form)


def answer(page, keys, args, extra_log=()):
    """keys: the decoded request keys (orderlist as text); page: its name."""
    args = args or {}
    ticket = args.get("ticket", "TKT-TEST")
    for key, value in sorted(keys.items()):
        if key != "orderlist":
            write_log(args, page, "head", "%s=%s" % (key, value))
    for kind, text in extra_log:
        write_log(args, page, kind, text)
    records = records_of(keys.get("orderlist", ""))
    for r in records:
        write_log(args, page, "odr", ",".join(r))

    if args.get("form") and args["form"] != "count":
        return failure(args["form"])
    if keys.get("svcType") != "AP":
        return reply("[E101]svcType錯誤")
    sent_ticket = keys.get("ticket") or keys.get("sid", "")
    if sent_ticket != ticket:
        return reply("[E102]票證錯誤")
    date8 = keys.get("placedate", "").replace("/", "")
    uuid = keys.get("uuid", "")
    if not uuid or keys.get("tcode") != md5_upper(uuid + date8 + ticket):
        return reply("[E103]檢查碼錯誤")
    if keys.get("listcount") != str(len(records)) or not records:
        return reply("[E104]筆數錯誤")
    fail_stock = args.get("fail_stock")
    stock_at = 5 if page == "CancelOrder.aspx" else 3
    if fail_stock and any(len(r) > stock_at and r[stock_at] == fail_stock
                          for r in records):
        return reply("[E998]委託主機忙碌, 請稍後再送")

    results = [one_result(page, keys, r, args) for r in records]
    if page == "MultiPlaceOrder.aspx":
        for r, (_, _, number, _, code, _) in zip(records, results):
            if code == "00" and number and not args.get("reserve"):
                note_accepted(args, keys, r, number)
    if page == "CancelOrder.aspx":
        for r, (_, _, _, message, code, _) in zip(records, results):
            if code == "00" and "成功" in message:
                note_change(args, keys, r)
    if args.get("form") == "count":
        results = results[:-1] if len(results) > 1 else results + results
    return reply(layout(page, results))


def one_result(page, keys, r, args):
    """(account, stock, number, message, code, quantity) of one record."""
    fields = PAGES[page]
    stock = r[5] if page == "CancelOrder.aspx" else (r[3] if len(r) > 3 else "")
    account = r[0] if r else ""
    if args.get("wrong_account") and stock == args["wrong_account"]:
        account = "9" * len(account)
    if len(r) != fields:
        return (account, stock, "", "委託失敗:欄位數錯誤(%d)" % len(r), "E2", "")
    refused = (args.get("refuse") or {}).get(stock)
    if refused:
        return (account, stock, "", refused, "E1", r[7] if page == "MultiPlaceOrder.aspx" else "")
    custom = args.get("message") or {}
    if page == "CancelOrder.aspx":
        status = keys.get("cancelstatus", "")
        text = custom[stock] if stock in custom else status + "資料傳送成功"
        return (account, stock, r[1], text, "00", "")
    number = "W%04d" % _next_number()
    if stock in custom:
        message = custom[stock]
    elif args.get("reserve"):
        message = (args.get("reserve_date", "") + " 預約單已接受").strip()
    elif args.get("wait_reply"):
        message = "委託待回報"
    else:
        message = "委託資料傳送成功"
    quantity = r[7] if page == "MultiPlaceOrder.aspx" else ""
    return (account, stock, number, message, "00", quantity)


def layout(page, results):
    tokens = []
    if page == "MultiPlaceOrder.aspx":
        tokens.append(str(len(results)))
        for account, stock, number, message, code, quantity in results:
            tokens += [account, stock, number, "", "", message, "", quantity,
                       "", "", code]
    elif page == "CancelOrder.aspx":
        tokens += ["", str(len(results))]
        for account, stock, number, message, code, _ in results:
            tokens += [account, number, stock, "", message, code]
    else:
        for account, stock, number, message, code, _ in results:
            tokens += [account, number, stock, message, code]
    return ";".join(tokens) + ";"
