"""The web pages behind the quote page's function tabs.

Handlers (page "handler" values) and their page args:

  stock_tabs:history   getStkLegalBS.aspx / getStkTopMBS.aspx (GET): checks
                       tcode = upper-case MD5 of uuid + date yyyymmdd + ticket
                       (a wrong one answers "識別碼錯誤"), then answers the
                       first top_rec lines of args "lines" (CR LF joined), or
                       args "answer" as it stands ("無資料").
                       args: {"ticket": "TICKET1", "lines": [...], "answer": ...}
  stock_tabs:portal    svcPortal.aspx RT003 (POST, XML): checks the envelope's
                       tcode; answers UTF-8 XML with respmsg "成功" and the
                       three TSE lines of args "markets"["1" or "2"].
                       args: {"markets": {...}, "respmsg": "...", "exception": true}
  stock_tabs:company   getStkCompany.aspx (POST, XML): args "fields" joined by
                       "," inside <l>, or args "errmsg".
  stock_tabs:cnyes     svcCNYES.aspx cnyes1001 (POST): checks tcode; args "fields".
  stock_tabs:shdc      svcSHDC.aspx vmzy9365 (POST): checks tcode (logindate,
                       logintime); args {"errcode": "000", "l": "..."} or
                       {"errcode": "002", "errmsg": "..."} or {"raw": "..."}.
  stock_tabs:report    /asp/report/stockquery/<id>.htm (GET): the stock's report
                       page (UTF-8 HTML titled "<id> 個股報表", a table of
                       args "rows", [label, value] pairs); an id that is not
                       four to six digits answers 404.

The envelope's request code is written here independently of the program:
lower-case MD5 of "AP" + token + (month*7 + day*3 + minute*11 + second*13).
"""

import datetime
import hashlib
import re

WEIGHTS = (7, 3, 11, 13)


def _xml_tag(text, tag):
    m = re.search("<%s>(.*?)</%s>" % (tag, tag), text, re.S)
    return m.group(1) if m else ""


def _envelope_code(token, date, time):
    if len(date) != 8 or len(time) != 6:
        return None
    parts = (int(date[4:6]), int(date[6:8]), int(time[2:4]), int(time[4:6]))
    check = sum(p * w for p, w in zip(parts, WEIGHTS))
    return hashlib.md5(("AP" + token + str(check)).encode("ascii")).hexdigest()


def _envelope_ok(body, token, date_tag="reqdate", time_tag="reqtime"):
    if _xml_tag(body, "svcToken") != token:
        return False
    want = _envelope_code(token, _xml_tag(body, date_tag), _xml_tag(body, time_tag))
    return want is not None and want == _xml_tag(body, "tcode")


def _xml(text):
    return 200, {"Content-Type": "text/xml; charset=utf-8"}, text.encode("utf-8")


def history(request):
    args = request.args or {}
    q = request.query
    ticket = args.get("ticket", "")
    ok = False
    today = datetime.date.today()
    for n in (-1, 0, 1):
        d = (today + datetime.timedelta(days=n)).strftime("%Y%m%d")
        if hashlib.md5((q.get("uuid", "") + d + ticket).encode()).hexdigest().upper() == q.get("tcode", ""):
            ok = True
    if not ok or args.get("refuse"):
        return 200, {"Content-Type": "text/html; charset=big5"}, "識別碼錯誤".encode("big5")
    if "answer" in args:
        return 200, {"Content-Type": "text/html; charset=big5"}, args["answer"].encode("big5")
    top = int(q.get("top_rec", "10") or "10")
    lines = args.get("lines", [])[:top]
    return 200, {"Content-Type": "text/html; charset=big5"}, "\r\n".join(lines).encode("big5")


def portal(request):
    args = request.args or {}
    body = request.body.decode("utf-8")
    if args.get("exception"):
        return _xml("<r><respmsg>System.exception: timeout</respmsg></r>")
    if not _envelope_ok(body, "RT003"):
        return _xml("<r><respmsg>識別碼錯誤</respmsg></r>")
    if "respmsg" in args:
        return _xml("<r><respmsg>%s</respmsg></r>" % args["respmsg"])
    lines = args.get("markets", {}).get(_xml_tag(body, "l"), [])
    out = "<r><respmsg>成功</respmsg>"
    for i, name in enumerate(("datalist", "datalist_1", "datalist_2")):
        if i < len(lines):
            out += "<%s><TSE>%s</TSE></%s>" % (name, lines[i], name)
    return _xml(out + "</r>")


def company(request):
    args = request.args or {}
    body = request.body.decode("utf-8")
    if "errmsg" in args:
        return _xml('<r errmsg="%s"/>' % args["errmsg"])
    fields = list(args.get("fields", []))
    if len(fields) > 1:
        fields[1] = _xml_tag(body, "stockid")
    return _xml("<r><l>%s</l></r>" % ",".join(fields))


def cnyes(request):
    args = request.args or {}
    body = request.body.decode("utf-8")
    if not _envelope_ok(body, "cnyes1001"):
        return _xml('<r errmsg="識別碼錯誤"/>')
    fields = list(args.get("fields", []))
    if fields:
        fields[0] = _xml_tag(_xml_tag(body, "datalist"), "l")
    return _xml("<r><l>%s</l></r>" % ",".join(fields))


def shdc(request):
    args = request.args or {}
    body = request.body.decode("utf-8")
    if "raw" in args:
        return _xml(args["raw"])
    if not _envelope_ok(body, "vmzy9365", "logindate", "logintime"):
        return _xml("<r><errcode>009</errcode><errmsg>識別碼錯誤</errmsg></r>")
    if args.get("errcode", "000") != "000":
        return _xml("<r><errcode>%s</errcode><errmsg>%s</errmsg></r>" % (args["errcode"], args.get("errmsg", "")))
    return _xml("<r><errcode>000</errcode><l>%s</l></r>" % args.get("l", ""))


def report(request):
    args = request.args or {}
    m = re.search(r"/asp/report/stockquery/([0-9]{4,6})\.htm$", request.path)
    if not m:
        return 404, {"Content-Type": "text/plain"}, b"no such report"
    sid = m.group(1)
    rows = "".join("<tr><td>%s</td><td>%s</td></tr>" % (label, value) for label, value in args.get("rows", []))
    page = ("<!DOCTYPE html><html><head><meta charset='utf-8'><title>%s 個股報表</title></head>"
            "<body style='background:#fff;color:#000'><h3 id='head'>%s 個股報表</h3>"
            "<table border='1'>%s</table></body></html>" % (sid, sid, rows))
    return 200, {"Content-Type": "text/html; charset=utf-8"}, page.encode("utf-8")
