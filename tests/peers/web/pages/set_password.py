"""The password change page of the fake broker.

  POST /<root>/Agent/setPassword.aspx -> handle

The body is a form that begins with "=" before its first key:
"=svcType=AP&branchid=..&agent_id=..&new_password=..&passwd_type=..&tcode=..
&uuid=..&ticket=..". The page checks it as the broker's service does and
answers with one "<l>...</l>" text (Big5):

  - svcType must be "AP", passwd_type "AP" or "CA", new_password 32
    upper-case hexadecimal digits (the client sends the password's MD5,
    never the password), uuid not empty;
  - ticket, branchid and agent_id must equal the page args "ticket",
    "branchid" and "agent_id" when the args name them;
  - tcode must be the upper-case MD5 of uuid, the date yyyymmdd and the
    ticket; today's and yesterday's date are accepted, or the dates the args
    list under "dates".

A request that fails a check answers "<l>參數錯誤 (NAME)</l>" naming the
field. One that passes answers from the args "replies", a list of texts sent
as they stand (so a test can send "" or a reply without tags): the first
attempt of a uuid gets the first text, a repeated attempt with the same uuid
(the client retries an empty reply with the same body) the next one, the
last text for every later attempt. Without "replies" the answer is
"<l>密碼變更成功</l>".
"""

import datetime
import hashlib
import re

_attempts = {}


def _fields(request):
    fields = request.form()
    # The body begins with "=": read as a form, its first field stands in
    # the value of an empty name.
    first = fields.pop("", "")
    if "=" in first:
        key, value = first.split("=", 1)
        fields[key] = value
    return fields


def _dates(args):
    if args.get("dates"):
        return args["dates"]
    today = datetime.date.today()
    return [(today - datetime.timedelta(days=back)).strftime("%Y%m%d") for back in (0, 1)]


def _problem(fields, args):
    if fields.get("svcType") != "AP":
        return "svcType"
    for key in ("branchid", "agent_id", "ticket"):
        if key in args and fields.get(key) != args[key]:
            return key
    if not re.fullmatch(r"[0-9A-F]{32}", fields.get("new_password", "")):
        return "new_password"
    if fields.get("passwd_type") not in ("AP", "CA"):
        return "passwd_type"
    uuid = fields.get("uuid", "")
    if not uuid:
        return "uuid"
    ticket = fields.get("ticket", "")
    codes = [hashlib.md5((uuid + day + ticket).encode("big5")).hexdigest().upper() for day in _dates(args)]
    if fields.get("tcode") not in codes:
        return "tcode"
    return None


def _answer(text):
    return 200, [("Content-Type", "text/html; charset=big5")], text.encode("big5")


def handle(request):
    args = request.args or {}
    fields = _fields(request)
    problem = _problem(fields, args)
    if problem:
        return _answer("<l>參數錯誤 (" + problem + ")</l>")
    replies = args.get("replies")
    if not replies:
        return _answer("<l>密碼變更成功</l>")
    uuid = fields["uuid"]
    attempt = _attempts.get(uuid, 0)
    _attempts[uuid] = attempt + 1
    return _answer(replies[min(attempt, len(replies) - 1)])
