"""The customer login page and the birth-date check of the fake broker.

Pages:
  POST /<root>/Logon/CustomerLogin.aspx  -> handle
  POST /<root>/Agent/UserInfoVerify.aspx -> verify
  GET  /peer/logon/next_day              -> next_day (the peer's clock moves
                                            one day on, for the silent re-login)

The page's args may name the accounts ({"accounts": {...}}); without them
the built-in demo accounts below are used. An account:
  password   the password: the client sends its upper-case MD5 (as the login
             dialog does), or this value itself (tests that stand for a
             session holding the digest already)
  account    field 4 of reply line 3 (check character at 11, branch 12-15,
             account 16-21)
  idno, birthday   for the birth-date check
  ticket     the session ticket the reply carries (default: a new one each
             login); the demo account's is the table pages' "TICKET-1"
  first_line for mode "initial": the reply's first line (branch at 12-15,
             login id at 16-21), the message on the next
  mode       "" normal, or one of "duplicate", "locked", "no_agent_trade",
             "initial", "html", "server_error", "empty", "hang"

The request code is checked: tcode must be the upper-case MD5 of uuid, the
date yyyymmdd and the upper-cased VTMID; the peer accepts today's and
yesterday's date (so a run near midnight does not fail), or the dates the
args list under "dates" (tests that set the program's clock). A wrong password
answers "[密碼錯誤]". Every request is recorded by the server itself.
"""

import datetime
import hashlib
import time

DEMO_ACCOUNTS = {
    "DEMO01": {"password": "demo1234", "account": "0000000000K9A01123456",
               "idno": "A123456789", "birthday": "19800101", "mode": "",
               "ticket": "TICKET-1"},
}

_state = {"day_offset": 0, "verify_failures": {}}


def _accounts(request):
    args = request.args or {}
    return args.get("accounts", DEMO_ACCOUNTS)


def _today():
    return datetime.date.today() + datetime.timedelta(days=_state["day_offset"])


def _code_ok(request, fields):
    uuid = fields.get("uuid", "")
    uid = fields.get("VTMID", "").upper()
    want = fields.get("tcode", "")
    days = (request.args or {}).get("dates")
    if not days:
        days = [(_today() - datetime.timedelta(days=back)).strftime("%Y%m%d") for back in (0, 1)]
    for day in days:
        if hashlib.md5((uuid + day + uid).encode("big5")).hexdigest().upper() == want:
            return True
    return False


def _form(request):
    # The client's bodies begin with "=" before the first key.
    text = request.body.decode("latin-1")
    if text.startswith("="):
        text = text[1:]
    fields = {}
    from urllib.parse import unquote_to_bytes
    for part in text.split("&"):
        if "=" not in part:
            continue
        key, value = part.split("=", 1)
        fields[key] = unquote_to_bytes(value).decode("big5", "replace")
    return fields


def _reply(lines):
    return 200, [("Content-Type", "text/plain; charset=big5")], "\n".join(lines).encode("big5")


def _refusal(text):
    return _reply(["", "", "[" + text + "]"])


def handle(request):
    fields = _form(request)
    if not _code_ok(request, fields):
        return _refusal("驗證碼錯誤")
    accounts = _accounts(request)
    uid = fields.get("VTMID", "")
    account = accounts.get(uid)
    flag = fields.get("login_flag", "")
    if flag == "LOGOUT":
        return _reply(["OK"])
    if account is None:
        return _refusal("帳號錯誤")
    mode = account.get("mode", "")
    if mode == "hang":
        time.sleep(3600)
    if mode == "empty":
        return 200, [("Content-Type", "text/plain")], b""
    if mode == "html":
        return 200, [("Content-Type", "text/html")], "<!DOCTYPE html><html>error</html>"
    if mode == "server_error":
        return 200, [("Content-Type", "text/html")], "Server Application Error"
    sent = fields.get("PASSWORD", "")
    clear = account.get("password", "")
    if sent not in (clear, hashlib.md5(clear.encode("big5")).hexdigest().upper()):
        return _refusal("密碼錯誤")
    refusals = {"duplicate": "重複登入", "locked": "帳號已鎖定", "no_agent_trade": "不提供營業員交易",
                "initial": "初始密碼, 請變更密碼"}
    if mode in refusals and flag != "FORCE":
        if mode == "initial" and account.get("first_line"):
            return _reply([account["first_line"], "[" + refusals[mode] + "]"])
        return _refusal(refusals[mode])
    ticket = account.get("ticket") or hashlib.md5(
        (uid + str(_state["day_offset"]) + str(time.time())).encode()).hexdigest()
    basic = "BASIC.DAT;" + _today().strftime("%Y%m%d") + ";083000"
    # The broker's notice address (field 7): the page arg "notice_path" on
    # this very server, as the demo's pages route it; else a greeting.
    notice_path = (request.args or {}).get("notice_path")
    notice = ("https://" + request.header("Host", "127.0.0.1") + notice_path) if notice_path else "歡迎使用"
    line1 = "\t".join([ticket, "", "", account.get("ca_ip", ""), account.get("reply_ip", ""), "N",
                       notice, basic, ""])
    fields3 = ["", "", "", account["account"]] + [""] * 20 + [account.get("agent_branch", "")]
    return _reply([line1, "", ";".join(fields3), "127.0.0.1", ""])


def verify(request):
    body = request.body.decode("utf-8", "replace")

    def tag(name):
        start = body.find("<" + name + ">")
        end = body.find("</" + name + ">")
        return body[start + len(name) + 2:end] if 0 <= start < end else ""

    idno, birthday = tag("idno"), tag("birthday")
    failures = _state["verify_failures"]
    if failures.get(idno, 0) >= 3:
        return 200, [("Content-Type", "text/xml; charset=utf-8")], '<r errmsg="帳號已鎖定"/>'
    for account in _accounts(request).values():
        if account.get("idno") == idno and account.get("birthday") == birthday:
            return 200, [("Content-Type", "text/xml; charset=utf-8")], "<r><status>1</status></r>"
    failures[idno] = failures.get(idno, 0) + 1
    return 200, [("Content-Type", "text/xml; charset=utf-8")], '<r errmsg="生日錯誤"/>'


def next_day(request):
    _state["day_offset"] += 1
    return 200, [("Content-Type", "text/plain")], _today().strftime("%Y/%m/%d")
