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
