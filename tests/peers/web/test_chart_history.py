#!/usr/bin/env python3
"""Self-test of the chart history pages and their seeded series."""

import hashlib
import json
import os
import sys
import unittest
import urllib.parse

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages"))
import chart_history as ch  # noqa: E402

DATE = "20260630"
TICKET = "TICKET-1"


class Request:
    def __init__(self, method, path, body="", query="", args=None):
        self.method, self.path = method, path
        self.body = body.encode("latin-1")
        self.query_string = query
        self.query = dict(urllib.parse.parse_qsl(query, keep_blank_values=True))
        self.args = args or {}


def code(uuid="u-1", ticket=TICKET):
    tcode = hashlib.md5((uuid + DATE + ticket).encode()).hexdigest().upper()
    return "&tcode=%s&uuid=%s&ticket=%s" % (tcode, uuid, ticket)


def args(**extra):
    a = {"ticket": TICKET, "date": DATE, "end": "2026/06/29", "today": True}
    a.update(extra)
    return a


def text(answer):
    status, headers, body = answer
    return status, body.decode("big5") if isinstance(body, bytes) else body


class Pages(unittest.TestCase):
    def kdata(self, sid, last_day, **extra):
        body = "=scvType=AP&last_day=%s&stockid=%s&style=%s" % (last_day, sid, code())
        return text(ch.handle(Request("POST", "/VozOzar/Query/getKData.aspx", body, args=args(**extra))))

    def test_day_lines_after_last_day_newest_first(self):
        status, body = self.kdata("2330", "2026/06/24")
        self.assertEqual(status, 200)
        lines = body.split("\r\n")[:-1]
        self.assertEqual([l[:10] for l in lines], ["2026/06/30", "2026/06/29", "2026/06/26", "2026/06/25"])
        self.assertTrue(all(len(l.split(",")) == 7 for l in lines))
        self.assertEqual(self.kdata("2330", "2026/06/30")[1], "0")

    def test_checks_of_the_request(self):
        bad = "last_day=1911/01/01&stockid=2330" + code()
        status, _ = text(ch.handle(Request("POST", "/VozOzar/Query/getKData.aspx", bad, args=args())))
        self.assertEqual(status, 400)
        wrong = "=scvType=AP&last_day=1911/01/01&stockid=2330" + code(ticket="OTHER")
        self.assertEqual(text(ch.handle(Request("POST", "/VozOzar/Query/getKData.aspx", wrong, args=args())))[1],
                         "識別碼錯誤")

    def test_switches(self):
        def first(sw):
            return self.kdata("2330", "1911/01/01", switches={"2330": sw})[1]
        self.assertEqual(first(["zero"]), "0")
        self.assertEqual(first(["nodata"]), "無資料")
        self.assertTrue(first(["html"]).startswith("<!"))
        self.assertTrue(first(["wrap"]).startswith("<l>2026/06/30,"))
        self.assertTrue(first(["hyphen"]).startswith("2026-06-30,"))
        self.assertEqual(first(["high0"]).split("\r\n")[1].split(",")[2], "0")
        dis = first(["disorder"]).split("\r\n")
        self.assertEqual(dis[4], dis[5])
        self.assertLess(dis[2][:10], dis[3][:10])  # the 3rd and 4th lines swapped
        self.assertEqual(len(first(["short"]).split("\r\n")[6].split(",")), 5)
        # The middle line of what is sent is damaged, whatever last_day chose.
        whole = first([]).split("\r\n")[:-1]
        mid = len(whole) // 2
        self.assertEqual(first(["badline"]).split("\r\n")[mid], "2026/0x/01,1,2")
        self.assertEqual(first(["cutline"]).split("\r\n")[mid], whole[mid][:14])
        nul = first(["nul"]).split("\r\n")
        self.assertEqual(nul[mid], whole[mid][:13] + "\0" + whole[mid][14:])
        self.assertEqual(nul[:mid] + nul[mid + 1:-1], whole[:mid] + whole[mid + 1:])
        self.assertEqual(first(["badnum"]).split("\r\n")[mid].split(",")[1], "12a.5")
        recent = self.kdata("2330", "2026/06/23", switches={"2330": ["badline"]})[1].split("\r\n")[:-1]
        self.assertEqual(len(recent), 5)
        self.assertEqual(recent[2], "2026/0x/01,1,2")
        # Another stock's answers are left alone.
        self.assertTrue(self.kdata("9901", "1911/01/01", switches={"2330": ["zero"]})[1].startswith("2026/06/30"))

    def test_adjusted_prices_checked_by_sid(self):
        xml = "<r><svcType>WEB</svcType><sid>T&amp;1</sid><svcToken>KDStock_DIV</svcToken>" \
              "<stockid>2330</stockid><max_rec>2200</max_rec></r>"
        body = urllib.parse.quote(xml, safe="")
        status, headers, answer = ch.handle(Request("POST", "/MoMExch/Query/KDStockX.aspx", body,
                                                    args=args(ticket="T&1")))
        answer = answer.decode("utf-8")
        self.assertIn("<kLine><l>2026/06/30,", answer)
        self.assertEqual(answer.count("<l>"), 2200)
        refused = ch.handle(Request("POST", "/MoMExch/Query/KDStockX.aspx", body, args=args()))[2]
        self.assertIn(b"<err>", refused)
        # Before its ex-dividend days the adjusted closes are lower.
        plain = ch.series("2330", "2026/06/29", True)
        adj = ch.adjusted("2330", "2026/06/29", True)
        self.assertEqual(plain[0].close, adj[0].close)
        self.assertLess(adj[-1].close, plain[-1].close)

    def test_figures_pages(self):
        q = "stockid=9901&last_day=2026/06/26" + code()
        hold = text(ch.handle(Request("GET", "/VozOzar/Query/getStkLegalBS.aspx", query=q, args=args())))[1]
        mbs = text(ch.handle(Request("GET", "/VozOzar/Query/getStkTopMBS.aspx", query=q, args=args())))[1]
        self.assertEqual([len(l.split(",")) for l in hold.split("\r\n")[:-1]], [10, 10])
        self.assertEqual([len(l.split(",")) for l in mbs.split("\r\n")[:-1]], [13, 13])
        self.assertTrue(any(",-5," in l for l in ch.hold_lines("9901")))

    def test_levels_scale_a_series_to_its_newest_close(self):
        status, plain = self.kdata("2330", "0")
        status, scaled = self.kdata("2330", "0", levels={"2330": "500.00"})
        self.assertEqual(status, 200)
        lines = [l.split(",") for l in scaled.split("\r\n") if l]
        # The newest completed day (after today's partial bar) closes at the level.
        self.assertEqual(float(lines[1][4]), 500.0)
        for f in lines:
            o, h, l, c = (float(x) for x in f[1:5])
            self.assertTrue(l <= min(o, c) <= max(o, c) <= h, f)
        self.assertEqual(len(lines), len([l for l in plain.split("\r\n") if l]))
        # A page without levels answers the plain series again.
        self.assertEqual(self.kdata("2330", "0")[1], plain)

    def test_minute_page(self):
        body = "=svcTypeAP&last_day=20260626&stockid=9901&maxRec=60" + code()
        answer = text(ch.handle(Request("POST", "/VozOzar/Query/K1Stock.aspx", body, args=args())))[1]
        parts = answer.split(";")
        self.assertEqual(parts[0], "20260630")
        self.assertEqual(parts[2], "20260629")
        self.assertEqual(len(parts), 5)
        lines = parts[1].split("\n")
        self.assertEqual(len(lines[0].split(",")), 13)
        self.assertIn("14:25", parts[1])
        body = "=svcTypeAP&last_day=20260630&stockid=9901&maxRec=60" + code()
        self.assertEqual(text(ch.handle(Request("POST", "/VozOzar/Query/K1Stock.aspx", body, args=args())))[1],
                         "無資料")


class Series(unittest.TestCase):
    def test_9901(self):
        b = ch.series("9901")
        self.assertEqual(len(b), ch.DAYS)
        self.assertEqual(b[0].date, ch.FIXED_END)
        self.assertTrue(all(b[i].close > b[i + 1].close for i in range(80, 95)))
        self.assertTrue(all(b[i].volume == 0 for i in (150, 151, 300)))
        weeks = {}
        for x in b:
            weeks[ch._sunday(ch._date(x.date))] = weeks.get(ch._sunday(ch._date(x.date)), 0) + 1
        self.assertTrue({1, 2, 6} <= set(weeks.values()))

    def test_every_demo_stock_has_years_to_scroll_back(self):
        # The demo's day page, with the levels it is given: each of its
        # stocks and indexes reaches more than two years back.
        with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "demo_pages.json"),
                  encoding="utf-8") as f:
            pages = json.load(f)["pages"]
        day_page = next(p for p in pages if p["path"].endswith("/getKData.aspx"))
        levels = day_page["args"]["levels"]
        self.assertIn("2330", levels)
        for sid, price in levels.items():
            ch._LEVELS.clear()
            ch._LEVELS[sid] = int(round(float(price) * 100))
            bars = ch.series(sid, "2026/12/25")
            oldest, newest = ch._date(bars[-1].date), ch._date(bars[0].date)
            self.assertGreater((newest - oldest).days, 2 * 365, sid)
            self.assertEqual(bars[0].close, ch._LEVELS[sid], sid)
        ch._LEVELS.clear()

    def test_same_values_on_every_end_date(self):
        a = ch.series("9901", "2026/06/30")
        b = ch.series("9901", "2026/12/24")
        self.assertEqual([x.close for x in a], [x.close for x in b])

    def test_ticks_and_limits(self):
        self.assertEqual(ch.limit_up(1000), 1100)
        self.assertEqual(ch.limit_up(5000), 5500)
        self.assertEqual(ch.limit_down(5050), 4545)
        self.assertEqual(ch.fmt_price(1050), "10.5")
        self.assertEqual(ch.fmt_change(-5), "-0.05")


class QuoteScenario(unittest.TestCase):
    """scenarios/chart.json of the quote peer, as make_chart.py writes it."""

    def setUp(self):
        import json
        here = os.path.dirname(os.path.abspath(__file__))
        self.path = os.path.join(here, "..", "quote", "scenarios", "chart.json")
        with open(self.path, encoding="utf-8") as f:
            self.scenario = json.load(f)

    def test_written_by_its_maker(self):
        import subprocess
        here = os.path.dirname(os.path.abspath(__file__))
        with open(self.path, encoding="utf-8") as f:
            before = f.read()
        subprocess.run([sys.executable, os.path.join(here, "..", "quote", "make_chart.py")], check=True,
                       env=dict(os.environ, PYTHONDONTWRITEBYTECODE="1"))
        with open(self.path, encoding="utf-8") as f:
            self.assertEqual(f.read(), before, "run make_chart.py and commit chart.json")

    def test_groups_of_the_chart_day(self):
        live = self.scenario["live"]
        for group in ("day", "status", "special", "gap", "zero", "close", "badtime", "index", "weekend"):
            self.assertIn(group, live)
        serials = [int(line.split(",")[0]) for _, line in live["gap"]]
        self.assertNotEqual(serials, sorted(serials))
        self.assertEqual(live["badtime"][0][1].split(",")[6], "9:0:5")
        self.assertEqual([l.split(",")[6] for _, l in live["close"]], ["13:30:00", "13:31:05"])
        self.assertEqual(live["zero"][0][1].split(",")[7], "0.00")
        self.assertTrue(all(len(l.split(",")) == 47 for _, l in live["day"]))
        # The basic data priced from the series' newest close.
        refs = self.scenario["chart"]["refs"]
        end = self.scenario["chart"]["end"]
        self.assertEqual(float(refs["9901"][0]), ch.series("9901", end)[0].close / 100.0)
        self.assertIn("DOWI", self.scenario["on_login"][0][2][1])
        self.assertIn("TSE:9901", self.scenario["history"])


if __name__ == "__main__":
    unittest.main()
