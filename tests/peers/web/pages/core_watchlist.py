"""Watch-list save page for the core tests.

"core_watchlist:fail_first" answers the first save of each user_id with a
failure and every later one with success, so a test can see the retry.
Replies are Big5 without a charset, as the broker's form pages send them.
"""

import json
import os
import sys
import threading

_seen = set()


def _reply(text):
    return 200, {"Content-Type": "text/html"}, text.encode("big5")


def fail_first(request):
    user = request.form().get("user_id", "")
    if user not in _seen:
        _seen.add(user)
        return _reply("<l>失敗</l>")
    return _reply("<l>成功</l>")


# The user properties of every user: what action=SET stored as form_id (the
# layouts) and as portfolio_stock (the watch lists), keyed by user_id. The
# demo run keeps them in the file the environment's VANTORIA_PEER_USER_STATE
# names (JSON {"layouts": {user: text}, "portfolios": {user: text}},
# rewritten through a temporary file after every save), so a restarted peer
# answers with what the user saved before; without it they live as long as
# the peer.
_layouts = {}
_portfolios = {}
_failures = {}
_state_lock = threading.Lock()
_state_loaded = []


def _state_path():
    return os.environ.get("VANTORIA_PEER_USER_STATE", "")


def _load_state():
    """Reads the saved properties once, at the first request. A missing or
    unreadable file starts empty (and is logged), never stops the page."""
    if _state_loaded:
        return
    _state_loaded.append(True)
    path = _state_path()
    if not path or not os.path.exists(path):
        return
    try:
        with open(path, encoding="utf-8") as f:
            saved = json.load(f)
        _layouts.update({str(k): str(v) for k, v in saved.get("layouts", {}).items()})
        _portfolios.update({str(k): str(v) for k, v in saved.get("portfolios", {}).items()})
    except (OSError, ValueError, AttributeError) as e:
        print("core_watchlist: state %s not read: %s" % (path, e), file=sys.stderr, flush=True)


def _save_state():
    path = _state_path()
    if not path:
        return
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump({"layouts": _layouts, "portfolios": _portfolios}, f, ensure_ascii=False)
    os.replace(tmp, path)


def _today():
    import time
    return time.strftime("%Y%m%d", time.localtime())


def _code_ok(form, args):
    """The ticket is the one the login gave, and tcode is the upper-case MD5
    of uuid + yyyymmdd + ticket."""
    import hashlib
    ticket = form.get("ticket", "")
    if ticket != args.get("ticket", ticket) or not ticket:
        return False
    date = args.get("date") or _today()
    raw = (form.get("uuid", "") + date + ticket).encode("big5", "replace")
    return form.get("tcode", "").upper() == hashlib.md5(raw).hexdigest().upper()


def _failure(args):
    """The next answers fail while the page's "fail" count lasts (counted per
    "token", so a test that sets a new page starts a new count)."""
    token = args.get("token", "")
    used = _failures.get(token, 0)
    if used >= int(args.get("fail", 0)):
        return None
    _failures[token] = used + 1
    return args.get("fail_with", "no_success")


def user_property(request):
    """setUserProperty.aspx: action=SET keeps form_id for the user and
    answers "<l>儲存成功</l>"; action=GET answers the watch-list text, a tab
    and the stored layouts (or "無資料" when nothing is stored).

    args: "ticket" (the expected ticket), "date" (yyyymmdd of the request
    code, default today), "portfolio" (the watch-list text of GET), "fail"
    and "fail_with" (no_success, exception, empty, hang, 500, no_tab,
    no_data) for the next answers, "token" (the failure count's name)."""
    args = request.args or {}
    form = request.form()
    if not _code_ok(form, args):
        return _reply("<l>驗證失敗</l>")
    how = _failure(args)
    if how == "hang":
        import time
        time.sleep(float(args.get("hang_seconds", 30)))
        return _reply("")
    if how == "500":
        return 500, {"Content-Type": "text/html"}, b"server error"
    if how == "exception":
        return _reply("System.Exception: exception")
    if how == "empty":
        return _reply("")
    user = form.get("user_id", "")
    action = form.get("action", "")
    with _state_lock:
        _load_state()
    if action == "SET":
        if how == "no_success":
            return _reply("<l>失敗</l>")
        with _state_lock:
            changed = False
            if "form_id" in form and form.get("form_id", "") != "":
                _layouts[user] = form["form_id"]
                changed = True
            if form.get("portfolio_stock", "") != "":
                _portfolios[user] = form["portfolio_stock"]
                changed = True
            if changed:
                _save_state()
        return _reply("<l>儲存成功</l>")
    if action == "GET":
        # The login's GET spells its first key "scvType" and names the user.
        if not request.body.startswith(b"=scvType=AP&") or not user:
            return _reply("<l>參數錯誤</l>")
        if how == "no_data":
            return _reply("無資料")
        with _state_lock:
            stored = _layouts.get(user, args.get("layouts", ""))
            portfolio = _portfolios.get(user, args.get("portfolio", ""))
        # A user who saved no watch list sends "EMPTY".
        if portfolio == "EMPTY":
            portfolio = ""
        if how == "no_tab" or not stored:
            return _reply(portfolio if how == "no_tab" else "無資料")
        return _reply(portfolio + "\t" + stored)
    return _reply("<l>無此功能</l>")
