"""Watch-list save page for the core tests.

"core_watchlist:fail_first" answers the first save of each user_id with a
failure and every later one with success, so a test can see the retry.
Replies are Big5 without a charset, as the broker's form pages send them.
"""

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
# layouts), keyed by user_id, and the watch-list text GET answers with.
_layouts = {}
_failures = {}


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
    if action == "SET":
        if how == "no_success":
            return _reply("<l>失敗</l>")
        if "form_id" in form and form.get("form_id", "") != "":
            _layouts[user] = form["form_id"]
        return _reply("<l>儲存成功</l>")
    if action == "GET":
        # The login's GET spells its first key "scvType" and names the user.
        if not request.body.startswith(b"=scvType=AP&") or not user:
            return _reply("<l>參數錯誤</l>")
        if how == "no_data":
            return _reply("無資料")
        stored = _layouts.get(user, args.get("layouts", ""))
        if how == "no_tab" or not stored:
            return _reply(args.get("portfolio", "") if how == "no_tab" else "無資料")
        return _reply(args.get("portfolio", "") + "\t" + stored)
    return _reply("<l>無此功能</l>")
