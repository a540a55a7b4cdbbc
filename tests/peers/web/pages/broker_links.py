"""Pages of the broker's site that the program shows in its browser window.

  "broker_links:menu"    a menu-link page (the main window's menu items open
                         such pages with the ticket in the address)
  "broker_links:notice"  the broker's notice page, "券商公告事項"
  "broker_links:page"    a page of the broker's site titled by args "title",
                         listing args "items" (the demo's menu links: the
                         e-mail reply, phone and subscription pages and the
                         manual)

Both link inside the broker's site (a relative link and one naming the
host the request came to) and outside it ("outside" in args, else the same
server under the name localhost, which the program takes for another
host). Page args:
  "ticket":  when given, the query's ticket must equal it, else the page
             answers "識別碼錯誤"
  "outside": the outside address
  "next":    the path of the relative link (default "/VozOzar/second.html")
  "site":    the broker's address for the full link (default "https://"
             and the Host header)
  "big5":    true: the page in Big5 with "charset=big5"
"""

import html


def _links(request, title, items):
    args = request.args or {}
    if "ticket" in args and request.query.get("ticket", "") != args["ticket"]:
        return 200, [("Content-Type", "text/html; charset=utf-8")], "識別碼錯誤".encode("utf-8")
    host = request.header("Host", "127.0.0.1")
    port = host.rpartition(":")[2] if ":" in host else "443"
    outside = args.get("outside") or "http://localhost:%s/away" % port
    nxt = args.get("next", "/VozOzar/second.html")
    site = args.get("site") or "https://" + host
    body = "".join("<li>%s</li>" % html.escape(i) for i in items)
    page = ("<html><head><title>%s</title></head><body><h3>%s</h3><ul>%s</ul>"
            "<a id='inside' href='%s'>本站</a> "
            "<a id='broker' href='%s%s'>本站(完整位址)</a> "
            "<a id='away' href='%s'>外站</a></body></html>"
            % (html.escape(title), html.escape(title), body, html.escape(nxt, quote=True),
               html.escape(site, quote=True), html.escape(nxt, quote=True), html.escape(outside, quote=True)))
    if args.get("big5"):
        return 200, [("Content-Type", "text/html; charset=big5")], page.encode("big5", "replace")
    return 200, [("Content-Type", "text/html; charset=utf-8")], page.encode("utf-8")


def menu(request):
    return _links(request, "線上服務", ["帳務查詢", "電子對帳單", "線上開戶"])


def notice(request):
    return _links(request, "券商公告事項", ["春節休市公告", "系統維護通知：週六 08:00 至 12:00", "新版下單程式上線"])


def page(request):
    args = request.args or {}
    return _links(request, args.get("title", ""), args.get("items", []))
