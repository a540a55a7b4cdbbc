"""The broker's certificate status page ("/CertService/FSRA/QueryCert.aspx").

The terminal posts the form "=svcType=AP&key1=<id>&branchid=..&tcode=..&uuid=..
&ticket=.." (values percent-encoded). The page checks that tcode is the
upper-case MD5 of uuid + today's date "yyyymmdd" + the ticket, and answers
the status lines of the identity number, "status;number" lines joined by
line feeds, e.g. "(0) [2026-01-05 10:00:00]有效憑證;3".

Page args (all optional):
  "ticket":  the login ticket (default "TKT-TEST")
  "answers": {"<id>": "<reply>" or ["<1st reply>", "<2nd reply>", ...]}: a
             list is answered one item per request of that id (the last one
             repeats); a reply "!html" is the server's HTML error page
  "run":     any text; a new text starts the replies of the lists afresh
An id without an answer gets "(11) 尚未申請憑證;0". A wrong tcode gets
"(ERROR) 檢查碼錯誤;-9".
"""

import datetime
import hashlib
import threading

_counts = {}
_lock = threading.Lock()

HTML = "<!DOCTYPE html><html><body>Server Error</body></html>"


def handle(request):
    args = request.args or {}
    form = request.form(encoding="big5")
    ident = form.get("key1", "")
    uuid = form.get("uuid", "")
    today = datetime.date.today().strftime("%Y%m%d")
    expected = hashlib.md5((uuid + today + args.get("ticket", "TKT-TEST"))
                           .encode("utf-8")).hexdigest().upper()
    if form.get("tcode") != expected or form.get("ticket") != args.get("ticket", "TKT-TEST"):
        text = "(ERROR) 檢查碼錯誤;-9"
    else:
        answer = (args.get("answers") or {}).get(ident, "(11) 尚未申請憑證;0")
        if isinstance(answer, list):
            with _lock:
                key = (args.get("run", ""), ident)
                n = _counts.get(key, 0)
                _counts[key] = n + 1
            answer = answer[min(n, len(answer) - 1)]
        text = HTML if answer == "!html" else answer
    return 200, {"Content-Type": "text/plain; charset=utf-8"}, text.encode("utf-8")
