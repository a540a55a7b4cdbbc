"""The stock news page of the fake broker.

  POST /<root>/Query/getStkNews.aspx  action=GET_TITLE -> the titles
  GET  /<root>/Query/getStkNews.aspx  action=GET_CONTENT -> one article

The form body begins with "=" before svcType. tcode must be the upper-case
MD5 of uuid, a date yyyymmdd (this machine's, or a day either side) and the
ticket (page arg "ticket", "TICKET-1"); a wrong one answers "識別碼錯誤".

Titles: lines "type,seqno,date,time,stock id,title" (CR LF between), the
newest last, at most maxrec of them; stkno narrows them to one stock. Page
args:
  "titles":  the lines to answer (else 250 generated titles over the three
             days before end_date, and titles of 2330 over 60 days: some
             with ASCII commas, "<script>", "<b>", 許 and 功)
  "answer":  "empty" (no body), "nodata" ("無資料"), "wrap" (the lines
             inside "<l>" ... "</l>")
  "until_now": true: none of today's titles stamped after the clock (the
             demo's: a title of today with a later time is stamped a few
             minutes before now)
  "big5":    true: the reply in Big5 with "charset=big5"; with it,
             "raw": true turns every "<0xHH>" of the lines into that byte,
             for bytes that are no Big5 (a lone lead byte, 0xFF)
Articles (GET_CONTENT with news_date and news_seq): a page whose script
would change its title, with a link outside and a link to the broker.
"""

import datetime
import hashlib
import html
import re
import urllib.parse


def _params(request):
    params = dict(request.query)
    if request.method == "POST":
        text = request.body.decode("latin-1")
        if text.startswith("="):
            text = text[1:]
        for k, v in urllib.parse.parse_qsl(text, keep_blank_values=True, encoding="latin-1"):
            params[k] = v
    return params


def _tcode_ok(params, ticket):
    today = datetime.date.today()
    for n in (-1, 0, 1):
        d = (today + datetime.timedelta(days=n)).strftime("%Y%m%d")
        if hashlib.md5((params.get("uuid", "") + d + ticket).encode("latin-1")).hexdigest().upper() \
                == params.get("tcode", ""):
            return True
    return False


def _generated(params):
    end = datetime.datetime.strptime(params.get("end_date", "2026/12/28"), "%Y/%m/%d").date()
    lines = []
    specials = ["營收1,234億創新高", "<script>alert(1)</script>法說會", "<b>粗體</b>標題", "許功蓋回應"]
    for i in range(250):
        day = end - datetime.timedelta(days=i % 3)
        title = specials[i % 4] if i % 25 == 0 else "市場新聞第 %d 則" % i
        lines.append("N,%d,%s,%02d:%02d:00,%s,%s" % (i + 1, day.strftime("%Y/%m/%d"), 9 + i % 5, i % 60,
                                                   ("2330", "2317", "")[i % 3], title))
    for i in range(60):
        day = end - datetime.timedelta(days=i)
        lines.append("N,%d,%s,08:30:00,2330,台積電新聞 %d" % (1000 + i, day.strftime("%Y/%m/%d"), i))
    return lines


def _until_now(lines, now):
    """The titles with none of today's stamped after the clock: a title of
    today later than now is stamped a few minutes before now instead (as
    many minutes as its sequence number modulo 60, plus one), never before
    midnight; the titles of other days stay as they are."""
    today = now.strftime("%Y/%m/%d")
    clock = now.hour * 3600 + now.minute * 60 + now.second
    out = []
    for line in lines:
        f = line.split(",", 5)
        if len(f) == 6 and f[2] == today and f[3] > now.strftime("%H:%M:%S"):
            try:
                back = (int(f[1]) % 60 + 1) * 60
            except ValueError:
                back = 60
            second = max(0, clock - back)
            f[3] = "%02d:%02d:%02d" % (second // 3600, second // 60 % 60, second % 60)
            line = ",".join(f)
        out.append(line)
    return out


def handle(request):
    args = request.args or {}
    params = _params(request)
    ticket = args.get("ticket", "TICKET-1")
    big5 = args.get("big5")
    if not _tcode_ok(params, ticket):
        return 200, [("Content-Type", "text/html; charset=utf-8")], "識別碼錯誤".encode("utf-8")
    if params.get("action") == "GET_CONTENT":
        page = ("<html><head><title>新聞內容</title></head><body><h3>%s 第 %s 則</h3>"
                "<p id='text'>本文</p><script>document.title='script ran';</script>"
                "<a id='away' href='http://localhost/away'>外站</a>"
                "<a id='broker' href='/VozOzar/other.html'>本站</a></body></html>"
                % (html.escape(params.get("news_date", "")), html.escape(params.get("news_seq", ""))))
        return 200, [("Content-Type", "text/html; charset=utf-8")], page.encode("utf-8")
    answer = args.get("answer", "")
    if answer == "empty":
        return 200, [("Content-Type", "text/html; charset=utf-8")], b""
    if answer == "nodata":
        text = "無資料"
    else:
        lines = args.get("titles") or _generated(params)
        if args.get("until_now"):
            lines = _until_now(lines, datetime.datetime.now())
        if params.get("stkno"):
            lines = [l for l in lines if l.split(",")[4] == params["stkno"]]
        first, last = params.get("news_date", ""), params.get("end_date", "")
        lines = [l for l in lines if (not first or l.split(",")[2] >= first) and (not last or l.split(",")[2] <= last)]
        lines = lines[-int(params.get("maxrec", "200") or 200):]
        text = "\r\n".join(lines)
        if answer == "wrap":
            text = "<l>" + text + "</l>"
    if big5:
        data = text.encode("big5", "replace")
        if args.get("raw"):
            data = re.sub(rb"<0x([0-9A-Fa-f]{2})>", lambda m: bytes([int(m.group(1), 16)]), data)
        return 200, [("Content-Type", "text/html; charset=big5")], data
    return 200, [("Content-Type", "text/html; charset=utf-8")], text.encode("utf-8")
